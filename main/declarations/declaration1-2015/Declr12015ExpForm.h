#pragma once
// TDeclr12015Exp: the sent-data form of Declaration 1 - 2015 ("Информация за
// изпратени данни по Декларация 1 - 2015", modal) on the kind-parameterised
// sent-data form (DeclrExpForm.h) over Declr1_2015, with the print item
// "Печат на протокол". The work is done by Declr12015Batches.h.

#include "Declr12015Record.h"
#include "DeclrExpForm.h"

// The code lists go before the form's data sets and after them.
struct Declr12015ExpLists {
  Declr12015::CodeLists lists;
};

class TDeclr12015Exp : public Declr12015ExpLists, public TDeclrExp {
  // No Q_OBJECT: the code lists come first among the bases (moc wants the
  // QObject base first); the form adds no signals or slots.
public:
  explicit TDeclr12015Exp(QWidget* parent = nullptr);
  ~TDeclr12015Exp() override;

  QAction* actProtocol = nullptr;
  void PrintBatchProtocol();
};

// Creates the form, fills the tree, shows it modally and frees it.
void ShowDeclr12015Exp();
