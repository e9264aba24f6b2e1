#pragma once
// Clearing the current data of a declaration kind before an import or before
// rows of a sent batch are copied or returned to the current data.

// Counts the Declr1_2015 rows with Status 0; when there are any, asks "Да се
// изтрият ли наличните текущи данни за Декларация 1 - 2015?" (No in quiet
// processing) and on Yes deletes them. Returns whether rows were deleted.
bool ClearCurrentDeclr12015();
