#pragma once
// Clearing the current data of a declaration kind before an import or before
// rows of a sent batch are copied or returned to the current data.

// Counts the Declr1_2015 rows with Status 0; when there are any, asks "Да се
// изтрият ли наличните текущи данни за Декларация 1 - 2015?" (No in quiet
// processing) and on Yes deletes them. Returns whether rows were deleted.
bool ClearCurrentDeclr12015();

// The same for Declr3, Declr6 and RegDog: when current rows (Status 0) exist,
// asks "Да се изтрият ли текущите данни?" (No in quiet processing) and on Yes
// deletes them. Returns whether rows were deleted.
bool ClearCurrentDeclr3();
bool ClearCurrentDeclr6();
bool ClearCurrentRegDog();
