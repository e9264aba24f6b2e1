#pragma once
// TRegDogExp: the sent-data form of the contract notifications ("Информация
// за изпратени данни") on the kind-parameterised sent-data form
// (DeclrExpForm.h) over RegDog, with "Печат на придружително писмо"; its
// layout is kept under the form's own store names.

#include "DeclrExpForm.h"

#include <memory>

std::unique_ptr<TDeclrKindExp> MakeRegDogExp(QWidget* parent = nullptr);
void ShowRegDogExp();
