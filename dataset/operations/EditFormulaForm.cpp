/*
 * A dialog for editing one formula as plain text, with a panel that shows the same text
 * translated. The menu commands pick a field, a parameter or an in-words call and pass the
 * resulting code to insertCode, which writes it into the memo. Edits set changed_, which decides
 * whether closing asks a question first. SetFormula loads the text and clears that state, and the
 * caller reads the result through Formula.
 */
#include "EditFormulaForm.h"

#include "DataSet.h"
#include "ExportFuncU.h"
#include "OperationFrame.h"
#include "QorDialogs.h"
#include "QorStringFuncU.h"
#include "QorTranslatePanel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TEditFormula::TEditFormula(DataSet* source, DataSet* params, int characteristicsKind, bool textFormula,
                           QWidget* parent)
    : QDialog(parent), source_(source), params_(params), kind_(characteristicsKind), text_(textFormula)
{
  setObjectName(QStringLiteral("EditFormula"));
  setWindowTitle(QStringLiteral("Редакция на формула"));
  TranslatePanel = new TQorTranslatePanel(this);
  TranslatePanel->setObjectName(QStringLiteral("TranslatePanel"));
  TranslatePanel->SetCaption(QStringLiteral("превод"));
  TranslatePanel->setFixedHeight(22);
  // The panel pulls its text through this callback, so the translation is built from the memo's
  // content at the moment of the request.
  TranslatePanel->OnGetTranslatedText = [this](QObject*, QString& text) { text = TranslatedText(); };
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  QFont mono(QStringLiteral("Courier New"));
  mono.setStyleHint(QFont::TypeWriter);
  mono.setFixedPitch(true);
  Memo->setFont(mono);
  Memo->setContextMenuPolicy(Qt::CustomContextMenu);
  btnOK = new QPushButton(QStringLiteral("Потвърди"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setEnabled(false);
  btnCancel = new QPushButton(QStringLiteral("Откажи"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  SetPopupComponent(PopupMenu, Memo);
  FillFormulaPrivWordsInPopUpMenu(PopupMenu, 2, 0, QStringLiteral("PrivWords"));
  if (text_)
    FillStringFuncInPopUp(PopupMenu, false);
  actFields = PopupMenu->addAction(QStringLiteral("Полета"), this, &TEditFormula::ChooseField);
  actParams = PopupMenu->addAction(QStringLiteral("Параметри"), this, &TEditFormula::ChooseParam);
  actInWords = PopupMenu->addAction(QStringLiteral("Словом"), this, &TEditFormula::InWords);
  connect(Memo, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu->popup(Memo->mapToGlobal(at)); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TranslatePanel);
  layout->addWidget(Memo, 1);
  layout->addLayout(buttons);
  resize(560, 320);

  // Typing the original text back does not clear changed_; only SetFormula does.
  connect(Memo, &QPlainTextEdit::textChanged, this, [this] {
    changed_ = true;
    btnOK->setEnabled(true);
  });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOK);
  connect(btnCancel, &QPushButton::clicked, this, &TEditFormula::reject);
}

void TEditFormula::SetFormula(const QString& text)
{
  // The signals are blocked and the state is reset after the text is set, so loading a formula
  // does not count as an edit.
  const QSignalBlocker block(Memo);
  Memo->setPlainText(text);
  changed_ = false;
  btnOK->setEnabled(false);
}

QString TEditFormula::Formula() const { return Memo->toPlainText(); }

// Builds "code=label" pairs for TranslateFormula. A field Sum labelled Total gives "F.Sum=Total",
// or "F.Sum.F=Total" in a text formula. The codes must keep the form that ChooseField and
// ChooseParam insert, or inserted codes would no longer match their labels. A null dataset adds no
// pairs.
QString TEditFormula::TranslatedText() const
{
  QStringList names;
  const auto add = [&](DataSet* ds, QChar prefix, bool visibleOnly) {
    for (int i = 0; ds && i < ds->fieldCount(); ++i) {
      const Field* f = ds->field(i);
      if (visibleOnly && !f->visible)
        continue;
      QString code = QString(prefix) + QLatin1Char('.') + f->fieldName();
      if (text_)
        code += QLatin1Char('.') + QString(prefix);
      names << code + QLatin1Char('=') + f->displayLabel();
    }
  };
  add(source_, QLatin1Char('F'), false);
  add(params_, QLatin1Char('P'), true);
  return TranslateFormula(Formula(), names);
}

void TEditFormula::insertCode(const QString& code)
{
  // Replaces the selection if there is one, otherwise inserts at the cursor.
  Memo->insertPlainText(code);
  Memo->setFocus();
}

void TEditFormula::ChooseField()
{
  if (Field* f = ChooseOneField(source_, QStringLiteral("Избор на поле"), kind_))
    insertCode(QStringLiteral("F.") + f->fieldName() + (text_ ? QStringLiteral(".F") : QString()));
}

void TEditFormula::ChooseParam()
{
  // Offers just the visible parameters, the same condition under which TranslatedText gives them a
  // label.
  if (Field* f = ChooseOneField(params_, QStringLiteral("Избор на параметри"), -1,
                                [](const Field* field) { return field->visible; }))
    insertCode(QStringLiteral("P.") + f->fieldName() + (text_ ? QStringLiteral(".P") : QString()));
}

void TEditFormula::InWords()
{
  // The selection goes in as the starting call, empty if nothing is selected. On success
  // insertCode overwrites that selection, so an existing call is replaced and not doubled.
  QString call = Memo->textCursor().selectedText();
  if (ExpShowPrintInWords(source_, params_, call))
    insertCode(call);
}

void TEditFormula::reject()
{
  // Keeping the change ends in accept. The discard path names QDialog::reject explicitly, since a
  // plain reject() would come back here and ask again.
  CloseAfterQuestion(changed_, [this] { accept(); }, [this] { QDialog::reject(); });
}
