/*
 * Sizes and tags a form before loading its stored state, so that state wins, and saves it again on
 * destruction.
 */
#include "CommonFormU.h"

#include "GlobalVariablesU.h"
#include "StoreForm.h"

TCommonForm::TCommonForm(QWidget* owner, TKindOpen kindOpen) : QDialog(owner), KindOpen(kindOpen)
{
  resize(ClientWidth, ClientHeight);
  setProperty("Tag", int(kindOpen));
  Store = new TStoreForm(this);
  Store->SaveOptions = TSaveOptions{soForm};
  Store->Load(OperatorID);
}

TCommonForm::~TCommonForm() { Store->Save(OperatorID); }
