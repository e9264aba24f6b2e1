#pragma once
// TDeclr6Data: the current-data form of Declaration 6 ("Текущи данни по
// Декларация 6") on the current-data form of the frame (DeclrKindDataForm.h):
// the print boxes "Печат на протокол" and "Печат на бланка", the record editor
// "Декларация 6", the send SendDeclr6. The Delete key on the column "Флаг за
// вид плащане" clears the payment kind of the row.

#include "DeclrKindDataForm.h"

DeclrKindDataConfig Declr6DataConfig();
// A new form (not shown).
TDeclrKindData* MakeDeclr6Data(QWidget* parent = nullptr);
// One modal window: the open one comes to the front.
TDeclrKindData* ShowDeclr6Data();
