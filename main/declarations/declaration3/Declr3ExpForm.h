#pragma once
// TDeclr3Exp: the sent-data form of Declaration 3 on the kind-parameterised
// sent-data form (DeclrExpForm.h) over Declr3.

#include "DeclrExpForm.h"

#include <memory>

// The form with its tree filled and its layout restored, not shown.
std::unique_ptr<TDeclrKindExp> MakeDeclr3Exp(QWidget* parent = nullptr);
// Creates the form, shows it modally and frees it.
void ShowDeclr3Exp();
