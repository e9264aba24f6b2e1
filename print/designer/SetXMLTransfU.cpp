/*
 * Lets the user put together a TransXMLwithXSL call and reads an existing one back into the
 * controls. The index of each combo box is the kind number in the call, so the order of the items
 * is part of the call's format. LoadFromCall fills the controls, browse changes a source through
 * the chooser that fits its kind, and BuildCall turns the controls into text again. For a
 * nomenclature file the edit shows only a name, while xmlTag or xslTag holds the ID that goes into
 * the call.
 */
#include "SetXMLTransfU.h"

#include "DSetChFieldsU.h"
#include "ExportFuncU.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "TemplateCodesMenu.h"
#include "TemplateDialogParts.h"
#include "TemplateFunctionCalls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::SetXMLTransfUImpl {

// Built at its first use, so it can be set even while other static objects are being initialised.
// It is returned by reference because SetCommonFileNameProvider assigns to it; all dialogs share
// it.
TCommonFileNameProvider& nameProvider()
{
  static TCommonFileNameProvider provider;
  return provider;
}

QString commonFileName(int id)
{
  // Calling an empty std::function would throw, hence the test. Without a provider the edit stays
  // blank, but the ID is still kept in the tag.
  const TCommonFileNameProvider& p = nameProvider();
  return p ? p(id) : QString();
}

// Positions in the combo boxes. cbXSL has no web service, so the nomenclature is 5 for XML but 4
// for XSL, and 4 means a different thing on each side. Change them together with the item lists.
constexpr int kXmlWebService = 4;
constexpr int kXmlNomenclature = 5;
constexpr int kXslNomenclature = 4;

} // namespace Internal::SetXMLTransfUImpl

using namespace Internal::SetXMLTransfUImpl;

// The previous provider is returned so that a caller can put it back later.
TCommonFileNameProvider SetCommonFileNameProvider(TCommonFileNameProvider provider)
{
  TCommonFileNameProvider previous = nameProvider();
  nameProvider() = std::move(provider);
  return previous;
}

TSetXMLTransf::TSetXMLTransf(QWidget* owner, DataSet* master, DataSet* params)
    : QDialog(owner), master_(master), params_(params)
{
  using namespace TemplateDialogParts;
  setObjectName(QStringLiteral("SetXMLTransf"));
  setWindowTitle(QStringLiteral("Транслиране на XML чрез XSL"));

  auto combo = [this](const char* name, const QStringList& items) {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setCurrentIndex(0);
    return c;
  };
  // The shared items take the indexes 0 to 3 in both boxes, and browse tests for those numbers;
  // what is appended starts at 4.
  const QStringList fileKinds{QStringLiteral("Файл (Фиксиран)"), QStringLiteral("Файл (Избор при изпълнение)"),
                              QStringLiteral("Поле"), QStringLiteral("Параметър")};
  cbXML = combo("cbXML", fileKinds + QStringList{QStringLiteral("Уеб услуга"),
                                                 QStringLiteral("Файл от номенклатура Файлове")});
  cbXSL = combo("cbXSL", fileKinds + QStringList{QStringLiteral("Файл от номенклатура Файлове")});
  EditXML = NewEdit(this, "EditXML");
  EditXSL = NewEdit(this, "EditXSL");
  editUser = NewEdit(this, "editUser");
  editPass = NewEdit(this, "editPass");
  editPass->setEchoMode(QLineEdit::Password);
  editParams = NewEdit(this, "editParams");
  editParams->setToolTip(QStringLiteral("Param1=Value1;Param2=Value2;Param3=Value3"));
  editParams->setPlaceholderText(QStringLiteral("Param1=Value1;Param2=Value2;Param3=Value3"));
  for (QLineEdit* e : {EditXML, editUser, editPass, editParams, EditXSL})
    AttachTemplateCodesMenu(e, master_, params_, nullptr, true);
  chbErrMessage = new QCheckBox(QStringLiteral("Съобщение при грешка"), this);
  chbErrMessage->setObjectName(QStringLiteral("chbErrMessage"));
  auto browseButton = [this](const char* name) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    return b;
  };
  btnXML = browseButton("btnXML");
  btnXSL = browseButton("btnXSL");
  auto label = [this](const QString& text, const char* name) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  lblUser = label(QStringLiteral("Потребител"), "lblUser");
  lblPass = label(QStringLiteral("Парола"), "lblPass");
  lblParams = label(QStringLiteral("Параметри"), "lblParams");
  // Matches the starting kind 0, which is not the web service.
  for (QWidget* w : std::initializer_list<QWidget*>{editUser, editPass, editParams, chbErrMessage, lblUser, lblPass,
                                                    lblParams})
    w->setEnabled(false);

  OpenDialog1 = new TQorOpenDialog(this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setWindowTitle(QStringLiteral("Избор на файл"));
  OpenDialog1->setNameFilters({QStringLiteral("XML (*.XML)"), QStringLiteral("XSL (*.XSL*)"),
                               QStringLiteral("All files (*.*)")});
  OpenDialog1->selectNameFilter(QStringLiteral("All files (*.*)"));

  auto* xmlBox = new QGroupBox(QStringLiteral(" Източник(XML) "), this);
  xmlBox->setObjectName(QStringLiteral("gbXML"));
  auto* xml = new QGridLayout(xmlBox);
  xml->addWidget(new QLabel(QStringLiteral("Тип"), xmlBox), 0, 0);
  xml->addWidget(cbXML, 0, 1, 1, 2);
  xml->addWidget(new QLabel(QStringLiteral("Път / Име"), xmlBox), 1, 0);
  xml->addWidget(EditXML, 1, 1);
  xml->addWidget(btnXML, 1, 2);
  xml->addWidget(lblUser, 2, 0);
  xml->addWidget(editUser, 2, 1, 1, 2);
  xml->addWidget(lblPass, 3, 0);
  xml->addWidget(editPass, 3, 1, 1, 2);
  xml->addWidget(lblParams, 4, 0);
  xml->addWidget(editParams, 4, 1, 1, 2);
  xml->addWidget(chbErrMessage, 5, 1, 1, 2);
  auto* xslBox = new QGroupBox(QStringLiteral(" Транслатор(XSL) "), this);
  xslBox->setObjectName(QStringLiteral("gbXSL"));
  auto* xsl = new QGridLayout(xslBox);
  xsl->addWidget(new QLabel(QStringLiteral("Тип"), xslBox), 0, 0);
  xsl->addWidget(cbXSL, 0, 1, 1, 2);
  xsl->addWidget(new QLabel(QStringLiteral("Път / Име"), xslBox), 1, 0);
  xsl->addWidget(EditXSL, 1, 1);
  xsl->addWidget(btnXSL, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(xmlBox);
  layout->addWidget(xslBox);
  layout->addStretch(1);
  layout->addLayout(NewAddCancelRow(this, btnAdd, btnCancel, false));
  KeepFormState(this);
  resize(520, height());

  // Connected last, so that filling the boxes above cannot run handlers that use buttons not
  // created yet.
  connect(cbXML, &QComboBox::currentIndexChanged, this, [this] { cbXMLChange(); });
  connect(cbXSL, &QComboBox::currentIndexChanged, this, [this] { cbXSLChange(); });
  connect(btnXML, &QToolButton::clicked, this, [this] { btnXMLClick(); });
  connect(btnXSL, &QToolButton::clicked, this, [this] { btnXSLClick(); });
}

// A kind that is still 0 after loading has sent no change signal, so both handlers run once before
// the first display.
void TSetXMLTransf::showEvent(QShowEvent* e)
{
  if (!shownOnce_) {
    shownOnce_ = true;
    cbXMLChange();
    cbXSLChange();
  }
  QDialog::showEvent(e);
}

// The web service fields are disabled but not cleared: switching to another kind and back keeps
// what was typed.
void TSetXMLTransf::cbXMLChange()
{
  const bool web = cbXML->currentIndex() == kXmlWebService;
  btnXML->setEnabled(!web);
  for (QWidget* w : std::initializer_list<QWidget*>{editUser, editPass, editParams, chbErrMessage, lblUser, lblPass,
                                                    lblParams})
    w->setEnabled(web);
}

// The index is -1 when nothing is chosen; every XSL kind has a chooser, so only that case turns
// the button off.
void TSetXMLTransf::cbXSLChange() { btnXSL->setEnabled(cbXSL->currentIndex() >= 0); }

void TSetXMLTransf::btnXMLClick() { browse(cbXML->currentIndex(), kXmlNomenclature, EditXML, xmlTag); }

void TSetXMLTransf::btnXSLClick() { browse(cbXSL->currentIndex(), kXslNomenclature, EditXSL, xslTag); }

// Cancelling a chooser leaves edit and tag unchanged. The caller's nomenclatureKind settles what 4
// means: for XSL it opens the nomenclature, for XML it matches no branch and nothing happens.
void TSetXMLTransf::browse(int kind, int nomenclatureKind, QLineEdit* edit, int& tag)
{
  if (kind == 0 || kind == 1) {
    if (OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty())
      edit->setText(OpenDialog1->selectedFiles().first());
  } else if (kind == 2 || kind == 3) {
    const QString chosen =
        ChooseDataSetField(this, kind == 2 ? master_ : params_,
                           kind == 2 ? QStringLiteral("Избор на поле") : QStringLiteral("Избор на параметър"),
                           QStringLiteral("Избор"));
    if (!chosen.isEmpty())
      edit->setText(chosen);
  } else if (kind == nomenclatureKind) {
    // The chooser works on a copy, so the tag changes only together with the name shown for it.
    int id = tag;
    if (NomOneChoice("Lindorm", "OneChoiceZorvFiles", id, QString())) {
      tag = id;
      edit->setText(commonFileName(id));
    }
  }
}

void TSetXMLTransf::LoadFromCall(const QString& callText)
{
  try {
    TTransXMLwithXSLCall call;
    // A text that is not such a call leaves all controls as they were.
    if (!ParseTransXMLwithXSLCall(DecodeCallBlanks(callText), call))
      return;
    // A changed index runs the handlers, so the web service fields are switched on or off to suit
    // the loaded kind.
    cbXML->setCurrentIndex(call.xmlKind);
    cbXSL->setCurrentIndex(call.xslKind);
    // One rule for both sides: XML kind 5 with the source "12" sets xmlTag to 12 and shows that
    // element's name, while kind 2 with "12" puts the text 12 into the edit.
    auto source = [](int kind, int nomenclatureKind, const QString& text, QLineEdit* edit, int& tag) {
      if (kind != nomenclatureKind) {
        edit->setText(text);
        return;
      }
      bool ok = false;
      // A failed conversion skips this source only; the other side and the web service fields are
      // still filled.
      const int id = text.trimmed().toInt(&ok);
      if (!ok)
        return; // no element ID: the edit stays unset
      tag = id;
      edit->setText(commonFileName(id));
    };
    source(call.xmlKind, kXmlNomenclature, call.xmlSource, EditXML, xmlTag);
    source(call.xslKind, kXslNomenclature, call.xslSource, EditXSL, xslTag);
    editUser->setText(call.user);
    editPass->setText(call.password);
    editParams->setText(call.headers);
    chbErrMessage->setChecked(call.showError);
  } catch (const EQorException&) {
    // A kind that is no number: the filling stops here.
  }
}

// The reverse of LoadFromCall. With a nomenclature kind and xmlTag 12 the source is written as
// "12", whatever name the edit shows, so the call does not depend on the provider.
QString TSetXMLTransf::BuildCall() const
{
  TTransXMLwithXSLCall call;
  call.xmlKind = cbXML->currentIndex();
  call.xmlSource = call.xmlKind == kXmlNomenclature ? QString::number(xmlTag) : EditXML->text();
  call.xslKind = cbXSL->currentIndex();
  call.xslSource = call.xslKind == kXslNomenclature ? QString::number(xslTag) : EditXSL->text();
  call.user = editUser->text();
  call.password = editPass->text();
  call.headers = editParams->text();
  call.showError = chbErrMessage->isChecked();
  return BuildTransXMLwithXSLCall(call);
}
