#pragma once
// TExpInfo: the sent-data form of Declaration 1 up to 2014 ("Информация за
// изпратени данни по Декларация 1- до 2014") on the kind-parameterised
// sent-data form (DeclrExpForm.h) over DravoBasic: "Изпращане на данни"
// writes the batch's "Empl2000.txt" again (WriteDeclr1BatchFile), "Печат на
// протокол" prints the batch's protocol, "Справки" are the reports of kind 1.

#include "DeclrExpForm.h"

#include <memory>

// The form with its tree filled and its layout restored, not shown.
std::unique_ptr<TDeclrKindExp> MakeDeclr1Exp(QWidget* parent = nullptr);
// Creates the form, shows it modally and frees it.
void ShowExpInfo();
