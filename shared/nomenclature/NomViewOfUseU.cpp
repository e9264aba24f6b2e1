/*
 * Lets an operator compose the text under which a nomenclature's elements appear, and turns that
 * composition into an SQL text expression. ShowViewOfUse opens the dataset of available fields,
 * loads the stored document when editing, and runs the dialog. The list items carry the
 * composition in their Info, the editors write straight into the selected item, and GenerateXML
 * reads the items in list order. On OK, AddViewOfUse derives the formula from that document and
 * stores both over PackAdoConnection. NomKind, NomID and PrepareFieldsDSet must come before any
 * loading, adding or writing of fields.
 */
#include "NomViewOfUseU.h"

#include "DSetChFieldsU.h"
#include "GlobalDBU.h"
#include "NomDialogLook.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "NomFieldsSettingsU.h"
#include "NomViewOfUseHostLayer.h"
#include "QorException.h"
#include "QorListView.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"
#include "SqlErrors.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Internal::NomViewOfUseUImpl {

// SQL source, not display text: it puts a one-blank literal between two parts, so the fixed texts
// need no blanks of their own.
const QString joiner = QStringLiteral(" + ' ' + ");

// Makes an SQL string literal. Doubling the apostrophe keeps it from ending the literal early:
// it's becomes 'it''s'.
QString quoted(const QString& text)
{
  QString doubled = text;
  doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// The fixed fields of the standard nomenclatures.
QString fixedField(int nomID, const QString& fieldName)
{
  // Each row ties a nomenclature ID and a field name to an expression. Aliases such as sk, yn, c
  // or egn are not defined here, so the statement that evaluates the formula has to supply them
  // under exactly these names.
  struct TFixed {
    int nomID;
    const char* fieldName;
    const char* expression;
  };
  // Family takes what follows the second blank, or the first if there is just one. In "Aa Bbb
  // Cccc" the inner searches find blanks at 3 and 7, the outer one starts at 7 and stays there,
  // and RIGHT keeps 11 - 7 = 4 characters, "Cccc". In "Aa Cccc" the second search gives 0, the
  // outer one restarts from the beginning and finds 3, and again "Cccc" remains. Initials of the
  // first name are "AB".
  static const TFixed fixed[] = {
      {1, "KindName", "sk.Name"},
      {1, "FlagTOName", "yn.Name"},
      {1, "MeasureName", "dbo.SPlanSNCalcElement(3, n.ID__N_Measure)"},
      {4, "CityName", "dbo.SPlanSNCalcElement(2, n.ID__N_City)"},
      {6, "CityName", "dbo.SPlanSNCalcElement(2, n.ID__N_City)"},
      {4, "CityPKod", "c.PKod"},
      {6, "CityPKod", "c.PKod"},
      {4, "SpecObName", "dbo.SPlanSNCalcElement(5, n.ID__N_SpecOb)"},
      {4, "RegZDDSName", "yn.Name"},
      {6, "RegZDDSName", "yn.Name"},
      {8, "Family",
       "RIGHT(n.Name,LEN(n.Name) - CHARINDEX(' ',n.Name,CHARINDEX(' ',n.Name,CHARINDEX(' ',n.Name) + 1)))"},
      {8, "Initials", "SUBSTRING(n.Name,1,1) + SUBSTRING(n.Name,CHARINDEX(' ',n.Name) + 1,1)"},
      {8, "FlagEGNName", "egn.Name"},
      {8, "SexName", "sex.Name"},
      {8, "BirthPlace", "dbo.SPlanSNCalcElement(2, n.ID__N_City_BirthPlace)"},
      {8, "Domicile", "dbo.SPlanSNCalcElement(2, n.ID__N_City_Domicile)"},
      {36, "AnalitName1",
       "CASE an1.ID__N_NomKind WHEN 0 THEN dbo.SPlanSNCalcAnalit(an1.ID__N_StandartNom, an1.KeyID) WHEN 1 THEN "
       "dbo.StructUNCalcAnalit(an1.ID__N_UserNom, an1.KeyID) END"},
      {36, "AnalitName2",
       "CASE an2.ID__N_NomKind WHEN 0 THEN dbo.SPlanSNCalcAnalit(an2.ID__N_StandartNom, an2.KeyID) WHEN 1 THEN "
       "dbo.StructUNCalcAnalit(an2.ID__N_UserNom, an2.KeyID) END"},
      {36, "SPNomTypeName", "spt.Name"},
      {50, "MarkaName", "ma.Name"},
      {50, "TypeName", "t.Name"},
      {50, "FuelOS", "f.Name"},
      {50, "FuelDop", "f1.Name"},
      {50, "ModelName", "mo.Name"},
      {183, "ContrName", "dbo.SPlanSNCalcElement(4, n.ID__N_Contr)"},
  };
  // The field name must match in exact case. An empty result tells GenerateFieldFormula to keep
  // the plain column of n.
  for (const TFixed& f : fixed)
    if (f.nomID == nomID && fieldName == QLatin1String(f.fieldName))
      return QString::fromUtf8(f.expression);
  return QString();
}

bool isDateTime(FieldType type)
{
  return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

QString exceptionText(const std::exception& e)
{
  if (const auto* q = dynamic_cast<const EQorException*>(&e))
    return q->message();
  return QString::fromUtf8(e.what());
}

// Runs work in a transaction on the packet connection; an error is rolled
// back and shown with its message as details, and the result is false.
bool inPackTransaction(const std::function<void()>& work, const QString& errorText)
{
  // Filled inside the handler because the exception is gone once the handler ends, while the
  // message box is shown after it. Exceptions not derived from std::exception pass through to the
  // caller.
  QString details;
  try {
    RunHostTransaction(PackAdoConnection, work);
    return true;
  } catch (const std::exception& e) {
    details = exceptionText(e);
  }
  ClearPendingDbErrors(PackAdoConnection);
  ShowErrorMsg(errorText, details);
  return false;
}

} // namespace Internal::NomViewOfUseUImpl

TFieldInfoItem::TFieldInfoItem(const QString& caption, const TFieldInfo& info)
    : QTreeWidgetItem(QStringList{caption}), Info(info)
{
}

// The base class would return a plain QTreeWidgetItem without Info. GenerateXML and
// SelectedFieldItem recognise items by dynamic_cast, so a field moved in the list would then
// vanish from the stored document. The caller owns the copy.
QTreeWidgetItem* TFieldInfoItem::clone() const
{
  auto* copy = new TFieldInfoItem(text(0), Info);
  for (int c = 0; c < columnCount(); ++c)
    copy->setText(c, text(c));
  return copy;
}

// Starts from the plain column n.<fieldName>, replaces it where the kind and name call for a
// lookup, then wraps the result as text. A field that no branch recognises, or whose lookup finds
// nothing, keeps the plain column.
QString GenerateFieldFormula(int nomKind, int nomID, int maxLength, int fieldType, const QString& fieldName)
{
  QString expression = QStringLiteral("n.") + fieldName;
  // Tested before the kind, so a field of this name is taken from the group's row in every
  // nomenclature.
  if (fieldName == QLatin1String("GroupName")) {
    expression = QStringLiteral("g.Name");
  } else if (nomKind == 0) {
    if (fieldName.toUpper().startsWith(QLatin1String("UF"))) {
      const TNomAddFieldFormulaInfo info = FindSNAddFieldByColumn(PackAdoConnection, fieldName);
      if (info.found) {
        // Ends the function call begun in the branches below. With nomenklatura 7, tableName T and
        // id 3, fieldType 5 gives dbo.SPlanSNCalcElement(7, n.UFT3); fieldType 6 gives the same
        // arguments to dbo.StructUNCalcElement.
        const QString column = QStringLiteral(", n.UF") + info.tableName + QString::number(info.id) + QLatin1Char(')');
        if (info.calc) {
          expression = info.formula;
          // The stored formula refers to the element's row as "nom.", while the finished
          // expression knows that row as n.
          expression.replace(QStringLiteral("nom."), QStringLiteral("n."), Qt::CaseInsensitive);
        } else if (info.fieldType == 5) {
          expression = QStringLiteral("dbo.SPlanSNCalcElement(") + info.nomenklatura.toString() + column;
        } else if (info.fieldType == 6) {
          expression = QStringLiteral("dbo.StructUNCalcElement(") + info.nomenklatura.toString() + column;
        }
      }
    } else {
      const QString fixed = Internal::NomViewOfUseUImpl::fixedField(nomID, fieldName);
      if (!fixed.isEmpty())
        expression = fixed;
    }
  } else if (nomKind == 2 && fieldName.contains(QLatin1String("Name_P"))) {
    // Skips the six characters of "Name_P", so "Name_P12" gives 12. That number is both the ID
    // looked up through StructGetFields and the column n.P12 handed to the server function.
    const int number = fieldName.mid(6).toInt();
    TQorStoredProcDataSet fields(PackAdoConnection);
    fields.procedureName = QStringLiteral("StructGetFields");
    AddParameter(fields.parameters, QStringLiteral("@Key"), QMetaType::Int, number, TParameterDirection::Input, 0);
    AddParameter(fields.parameters, QStringLiteral("@Table"), QMetaType::QString, QStringLiteral("D_US_Desc"),
                 TParameterDirection::Input, 0);
    AddParameter(fields.parameters, QStringLiteral("@KeyField"), QMetaType::QString, QStringLiteral("ID"),
                 TParameterDirection::Input, 0);
    fields.open();
    if (!fields.isEmpty()) {
      const int type = fields.fieldByName(QStringLiteral("Type"))->asInteger();
      const QString nom = fields.fieldByName(QStringLiteral("Nomenklatura"))->asString();
      const QString column = QStringLiteral(", n.P") + QString::number(number) + QLatin1Char(')');
      // The type codes here are 4 and 5, whereas the additional fields above use 5 and 6 for the
      // same two functions, so the branches cannot share one mapping.
      if (type == 4)
        expression = QStringLiteral("dbo.SPlanSNCalcElement(") + nom + column;
      else if (type == 5)
        expression = QStringLiteral("dbo.StructUNCalcElement(") + nom + column;
    }
  }
  // Style 104 gives dd.mm.yyyy. It is applied before the cast below, so maxLength cuts the
  // formatted date: a length of 5 leaves day and month.
  if (fieldType == 1)
    expression = QStringLiteral("CONVERT(nvarchar(10),") + expression + QStringLiteral(",104)");
  // ISNULL is needed because in SQL Server adding NULL to a string normally makes the whole text
  // NULL; one empty field would blank the entire view. For n.Name and 20 the result is
  // LTRIM(RTRIM(ISNULL(CAST(n.Name as nvarchar(20)),''))).
  return QStringLiteral("LTRIM(RTRIM(ISNULL(CAST(") + expression + QStringLiteral(" as nvarchar(") +
         QString::number(maxLength) + QStringLiteral(")),'')))");
}

QString GenerateTextFormulaFromXML(int nomKind, int nomID, const QString& xml)
{
  namespace Impl = Internal::NomViewOfUseUImpl;
  if (xml.isEmpty())
    return QString();
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml);
  if (!root || root->name() != QLatin1String("ViewOfUse"))
    return QString();
  // Each element adds up to three parts in reading order: text before, field, text after. An empty
  // one adds no part, hence no stray separator. TextBefore "No" with field Name gives 'No' + ' ' +
  // the expression for n.Name.
  QStringList parts;
  for (const QorXmlNode* child : root->childElements()) {
    const QString before = child->attribute(QStringLiteral("TextBefore"));
    const QString fieldName = child->attribute(QStringLiteral("FieldName"));
    const QString after = child->attribute(QStringLiteral("TextAfter"));
    if (!before.isEmpty())
      parts << Impl::quoted(before);
    if (!fieldName.isEmpty()) {
      // Without a stored length the formula uses 20, while LoadByXML uses the size of the dataset
      // field, which is not at hand here.
      const int length = child->hasAttribute(QStringLiteral("MaxFieldLength"))
                             ? child->attribute(QStringLiteral("MaxFieldLength")).toInt()
                             : 20;
      const int type = child->attribute(QStringLiteral("FieldType")).toInt();
      parts << GenerateFieldFormula(nomKind, nomID, length, type, fieldName);
    }
    if (!after.isEmpty())
      parts << Impl::quoted(after);
  }
  return parts.join(Impl::joiner).trimmed();
}

int AddViewOfUse(bool useTransaction, int nomKind, int nomID, int viewID, QString& name, QString& xml)
{
  int id = 0;
  // The formula is built inside the work because its field lookups query the same connection: an
  // error in them is then handled like an error of the store itself.
  const auto store = [&] {
    const QString formula = GenerateTextFormulaFromXML(nomKind, nomID, xml);
    const QVariantList result = ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("ZorvAddViewOfUse"),
                                                          {nomKind, nomID, viewID, name, xml, formula, 0});
    CheckForPackAdoErrors();
    // The seven arguments have zero-based positions 0 to 6, but the results are read one place
    // further on, so the last argument, passed as 0, comes back at 7. It is read after the error
    // check, so a failing check leaves id at 0.
    id = result.value(7).toInt();
  };
  if (!useTransaction) {
    store();
    return id;
  }
  if (!Internal::NomViewOfUseUImpl::inPackTransaction(
          store, QStringLiteral("Възникнала е грешка при опит за добавяне на изглед при ползване!")))
    return 0;
  return id;
}

bool DelViewOfUse(int first, int second)
{
  return Internal::NomViewOfUseUImpl::inPackTransaction(
      [&] {
        ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("ZorvDelViewOfUse"), {first, second});
        CheckForPackAdoErrors();
      },
      QStringLiteral("Възникнала е грешка при опит за изтриване на изглед при ползване!"));
}

bool CheckIfFieldIsInViewOfUse(int nomKind, int nomID, int fieldID, QString& viewName)
{
  // The names under which the field may occur in a document. They are compared whole and in exact
  // case, so P1 does not match P12. For kind 0 a null name leaves the list empty and the answer is
  // false.
  QStringList names;
  switch (nomKind) {
  case 0: {
    const QVariant name =
        ExecuteStoredProcedure(PackAdoConnection, QStringLiteral("ZorvSNGetAddFieldName"), {fieldID}, 0);
    if (!name.isNull())
      names << name.toString();
    break;
  }
  case 1:
    names << QStringLiteral("P") + QString::number(fieldID);
    break;
  case 2:
    names << QStringLiteral("P") + QString::number(fieldID) << QStringLiteral("Name_P") + QString::number(fieldID);
    break;
  default:
    return false;
  }
  // Views with an empty or unparsable document are passed over, so one bad document does not stop
  // the search through the others.
  for (const TNomViewOfUseRow& view : NomViewsOfUse(PackAdoConnection, nomKind, nomID)) {
    if (view.xml.isEmpty())
      continue;
    const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(view.xml);
    if (!root)
      continue;
    for (const QorXmlNode* child : root->childElements()) {
      const QString fieldName = child->attribute(QStringLiteral("FieldName"));
      if (!fieldName.isEmpty() && names.contains(fieldName)) {
        viewName = view.name;
        return true;
      }
    }
  }
  return false;
}

// ---- the dialog ----

TNomViewOfUse::TNomViewOfUse(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("NomViewOfUse"));
  setWindowTitle(QStringLiteral("Изглед при ползване"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  resize(402, 289);
  ApplyNomDialogLook(this);

  lblName = new QLabel(QStringLiteral("Наименование на изглед"), this);
  EditName = new QLineEdit(QStringLiteral("Изглед"), this);
  EditName->setObjectName(QStringLiteral("EditName"));
  lblTextBefore = new QLabel(QStringLiteral("Текст преди полето"), this);
  eTextBefore = new QLineEdit(this);
  eTextBefore->setObjectName(QStringLiteral("eTextBefore"));
  lblTextAfter = new QLabel(QStringLiteral("Текст след полето"), this);
  eTextAfter = new QLineEdit(this);
  eTextAfter->setObjectName(QStringLiteral("eTextAfter"));
  lblMaxLength = new QLabel(QStringLiteral("Максимална дължина на полето"), this);
  SpinEdit2 = new QSpinBox(this);
  SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
  // The spin box forces values into this range for display: 0 shows as 1 and 250 as 100.
  // QorListView1Change relies on its signals being off so that this does not alter the item.
  SpinEdit2->setRange(1, 100);
  SpinEdit2->setValue(1);

  QorListView1 = new TQorListView(this);
  QorListView1->setObjectName(QStringLiteral("QorListView1"));
  QorListView1->AddColumn(QStringLiteral("Поле"), 150);
  QorListView1->setHeaderHidden(true);
  QorListView1->header()->setStretchLastSection(true);
  QorListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QorListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Dragging is accepted from this list alone and serves to reorder the fields; the order of the
  // items is the order of the parts in the formula.
  QorListView1->DragAccept = daIfSelfSource;
  QorListView1->setDragEnabled(true);
  QorListView1->setAcceptDrops(true);
  // Selected items keep the highlight with white text without the focus.
  QPalette listPalette = QorListView1->palette();
  const QColor highlight = listPalette.color(QPalette::Active, QPalette::Highlight);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    listPalette.setColor(group, QPalette::Highlight, highlight);
    listPalette.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  QorListView1->setPalette(listPalette);

  PopupMenu1 = new QMenu(this);
  N1 = PopupMenu1->addAction(QStringLiteral("Добавяне на поле"));
  N1->setObjectName(QStringLiteral("N1"));
  N2 = PopupMenu1->addAction(QStringLiteral("Изтриване на поле"));
  N2->setObjectName(QStringLiteral("N2"));
  QorListView1->PopupMenu = PopupMenu1;
  connect(N1, &QAction::triggered, this, [this] { N1Click(); });
  connect(N2, &QAction::triggered, this, [this] { N2Click(); });

  BitBtn1 = new QPushButton(QStringLiteral("Добави"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(QStringLiteral("Отказ"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  // Both buttons end in the overridden done(), where an accepted dialog is stored before it
  // closes.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblName);
  layout->addWidget(EditName);
  auto* middle = new QHBoxLayout;
  middle->addWidget(QorListView1, 1);
  auto* right = new QVBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{lblTextBefore, eTextBefore, lblTextAfter, eTextAfter,
                                                    lblMaxLength, SpinEdit2})
    right->addWidget(w);
  right->addStretch();
  middle->addLayout(right);
  layout->addLayout(middle, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  layout->addLayout(buttons);

  dsetZorvSelNom = std::make_unique<TQorStoredProcDataSet>(PackAdoConnection);
  dsetZorvSelNom->procedureName = QStringLiteral("ZorvSelNom");
  // The order matters: PrepareFieldsDSet sets the first four parameters by index. The last three
  // keep their null value.
  for (const char* name : {"@NomKind", "@NomID", "@Kind", "@ID", "@RightsObjKind", "@OperatorID", "@AddRoleID"})
    AddParameter(dsetZorvSelNom->parameters, QString::fromLatin1(name), QMetaType::Int, QVariant(),
                 TParameterDirection::Input, 0);

  connect(QorListView1, &QTreeWidget::itemSelectionChanged, this, [this] { QorListView1Change(); });
  connectEditors(true);
  // Nothing is selected yet, so this call disables the three editors until the operator picks a
  // field.
  QorListView1Change();
}

// Defined here, where TQorStoredProcDataSet is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TNomViewOfUse::~TNomViewOfUse() = default;

// Calls must alternate between off and on. Connecting twice in a row would run each handler twice
// per change.
void TNomViewOfUse::connectEditors(bool on)
{
  if (!on) {
    disconnect(eTextBefore, nullptr, this, nullptr);
    disconnect(eTextAfter, nullptr, this, nullptr);
    disconnect(SpinEdit2, nullptr, this, nullptr);
    return;
  }
  connect(eTextBefore, &QLineEdit::textChanged, this, [this] { eTextBeforeChange(); });
  connect(eTextAfter, &QLineEdit::textChanged, this, [this] { eTextAfterChange(); });
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] { SpinEdit2Change(); });
}

void TNomViewOfUse::PrepareFieldsDSet()
{
  // Closed first, so that the call can be repeated with another NomKind or NomID. The field
  // settings come after opening, since they apply to the fields of the opened dataset.
  dsetZorvSelNom->close();
  dsetZorvSelNom->parameters.at(0).value = NomKind;
  dsetZorvSelNom->parameters.at(1).value = NomID;
  dsetZorvSelNom->parameters.at(2).value = 3;
  dsetZorvSelNom->parameters.at(3).value = -1;
  dsetZorvSelNom->open();
  ApplyNomFieldsSettings(dsetZorvSelNom.get(), NomKind, NomID);
}

void TNomViewOfUse::GetViewOfUse()
{
  QString xml;
  Internal::NomViewOfUseUImpl::inPackTransaction(
      [&] {
        // As in AddViewOfUse, results are read one place after the argument's zero-based position:
        // the name, argument 3, is at 4 and the document, argument 4, at 5.
        const QVariantList result =
            ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("ZorvGetViewOfUse"),
                                      {NomKind, NomID, ViewID, QString(), QString(), QString()});
        EditName->setText(result.value(4).toString());
        xml = result.value(5).toString();
        CheckForPackAdoErrors();
      },
      QStringLiteral("Възникнала е грешка при опит за зареждане на изглед при ползване!"));
  LoadByXML(xml);
}

// Appends to the list without clearing it. An element whose field the dataset does not have gets
// no item, and is therefore also absent from the next document GenerateXML writes. Hidden fields
// are kept, although N1Click does not offer them.
void TNomViewOfUse::LoadByXML(const QString& xml)
{
  if (xml.isEmpty())
    return;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml.toUtf8());
  if (!root)
    return;
  for (const QorXmlNode* child : root->childElements()) {
    const QString name = child->attribute(QStringLiteral("FieldName"));
    const Field* field = name.isEmpty() ? nullptr : dsetZorvSelNom->findField(name);
    if (!field)
      continue;
    TFieldInfo info;
    // Takes the dataset's own spelling of the name, not the document's, so later lookups and the
    // stored document agree with it.
    info.Field = field->fieldName();
    info.TextBefore = child->attribute(QStringLiteral("TextBefore"));
    info.TextAfter = child->attribute(QStringLiteral("TextAfter"));
    info.MaxFieldLength = child->hasAttribute(QStringLiteral("MaxFieldLength"))
                              ? child->attribute(QStringLiteral("MaxFieldLength")).toInt()
                              : field->size();
    QorListView1->addTopLevelItem(new TFieldInfoItem(field->displayLabel(), info));
  }
}

QString TNomViewOfUse::GenerateXML() const
{
  QorXmlNode root(QStringLiteral("ViewOfUse"));
  for (int i = 0; i < QorListView1->topLevelItemCount(); ++i) {
    const auto* item = dynamic_cast<const TFieldInfoItem*>(QorListView1->topLevelItem(i));
    if (!item)
      continue;
    // The field is looked up again for its data type alone: FieldType follows the current dataset
    // and is not kept in Info. A field that is not found counts as 0, not a date.
    const Field* field = dsetZorvSelNom->findField(item->Info.Field);
    QorXmlNode* node = root.appendElement(QStringLiteral("FieldInfo"));
    node->setAttribute(QStringLiteral("FieldName"), item->Info.Field);
    node->setAttribute(QStringLiteral("MaxFieldLength"), item->Info.MaxFieldLength);
    node->setAttribute(QStringLiteral("FieldType"),
                       field && Internal::NomViewOfUseUImpl::isDateTime(field->dataType()) ? 1 : 0);
    if (!item->Info.TextBefore.isEmpty())
      node->setAttribute(QStringLiteral("TextBefore"), item->Info.TextBefore);
    if (!item->Info.TextAfter.isEmpty())
      node->setAttribute(QStringLiteral("TextAfter"), item->Info.TextAfter);
  }
  return QString::fromUtf8(root.toDocument());
}

void TNomViewOfUse::AddFields(const QStringList& fieldNames)
{
  for (const QString& name : fieldNames) {
    const Field* field = dsetZorvSelNom->findField(name);
    if (!field)
      continue;
    TFieldInfo info;
    info.Field = field->fieldName();
    // A size of 4 gives 10 and a size of 50 stays 50. Names are not checked against the list, so
    // the same field can be added more than once.
    info.MaxFieldLength = std::max(field->size(), 10);
    QorListView1->addTopLevelItem(new TFieldInfoItem(field->displayLabel(), info));
  }
}

void TNomViewOfUse::N1Click()
{
  TDSetChFields chooser(this);
  chooser.setWindowTitle(QStringLiteral("Избор на полета"));
  chooser.resize(370, chooser.height());
  chooser.btnAdd->setText(QStringLiteral("Избор"));
  chooser.ListViewCh->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (int i = 0; i < dsetZorvSelNom->fieldCount(); ++i) {
    const Field* field = dsetZorvSelNom->field(i);
    if (!field->visible)
      continue;
    auto* item = new QTreeWidgetItem(QStringList{field->displayLabel()});
    // Captions are only for display; the field name travels in the item's user data, because
    // AddFields looks fields up by name.
    item->setData(0, Qt::UserRole, field->fieldName());
    chooser.ListViewCh->addTopLevelItem(item);
  }
  if (chooser.exec() != QDialog::Accepted)
    return;
  QStringList names;
  for (const QTreeWidgetItem* item : chooser.ListViewCh->SelectedInOrder())
    names << item->data(0, Qt::UserRole).toString();
  AddFields(names);
}

void TNomViewOfUse::N2Click()
{
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте, че желаете да изтриете селектираните полета?"), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  // The list is a copy, so it stays valid while items go. Deleting a QTreeWidgetItem also takes it
  // out of the tree, and its Info goes with it.
  const QList<QTreeWidgetItem*> selected = QorListView1->SelectedInOrder();
  for (auto it = selected.crbegin(); it != selected.crend(); ++it)
    delete *it;
}

// Picks the one item the editors show and change, even when several are selected. The current item
// wins if it is selected; it may not be, as Ctrl+click can deselect it, and then the first
// selected item is used. Null means no selection.
TFieldInfoItem* TNomViewOfUse::SelectedFieldItem() const
{
  const QList<QTreeWidgetItem*> selected = QorListView1->selectedItems();
  QTreeWidgetItem* item = QorListView1->currentItem();
  if (!item || !item->isSelected())
    item = selected.isEmpty() ? nullptr : selected.first();
  return dynamic_cast<TFieldInfoItem*>(item);
}

void TNomViewOfUse::QorListView1Change()
{
  // Filling the editors must not count as typing. With the signals on, an item of length 250 would
  // show as 100 and SpinEdit2Change would write that 100 back merely because the item was
  // selected.
  connectEditors(false);
  const TFieldInfoItem* item = SelectedFieldItem();
  for (QWidget* w : std::initializer_list<QWidget*>{eTextBefore, eTextAfter, SpinEdit2})
    w->setEnabled(item != nullptr);
  eTextBefore->setText(item ? item->Info.TextBefore : QString());
  eTextAfter->setText(item ? item->Info.TextAfter : QString());
  SpinEdit2->setValue(item ? item->Info.MaxFieldLength : 0);
  connectEditors(true);
}

// Every keystroke goes straight into the item, so GenerateXML needs no separate step to collect
// the editors. The other two handlers work alike.
void TNomViewOfUse::eTextBeforeChange()
{
  if (TFieldInfoItem* item = SelectedFieldItem())
    item->Info.TextBefore = eTextBefore->text();
}

void TNomViewOfUse::eTextAfterChange()
{
  if (TFieldInfoItem* item = SelectedFieldItem())
    item->Info.TextAfter = eTextAfter->text();
}

void TNomViewOfUse::SpinEdit2Change()
{
  if (TFieldInfoItem* item = SelectedFieldItem())
    item->Info.MaxFieldLength = SpinEdit2->value();
}

void TNomViewOfUse::done(int result)
{
  if (result == QDialog::Accepted) {
    QString name = EditName->text();
    QString xml = GenerateXML();
    const int id = AddViewOfUse(true, NomKind, NomID, ViewID, name, xml);
    // A failed store keeps the dialog open and its ViewID: a further OK
    // changes the view being edited instead of adding a second one.
    if (id < 1)
      return;
    // Set before the dialog closes, because ShowViewOfUse returns ViewID once exec() ends.
    ViewID = id;
  }
  QDialog::done(result);
}

int ShowViewOfUse(TRunKind runKind, int nomKind, int nomID, int viewID, QString& name)
{
  if (nomID <= 0)
    return 0;
  TNomViewOfUse dialog;
  dialog.ViewID = 0;
  dialog.RunKind = runKind;
  dialog.NomKind = nomKind;
  dialog.NomID = nomID;
  // Needs the kind and ID set above, and must precede GetViewOfUse, which finds the loaded fields
  // in this dataset.
  dialog.PrepareFieldsDSet();
  if (runKind == rkEdit) {
    dialog.ViewID = viewID;
    dialog.GetViewOfUse();
    dialog.BitBtn1->setText(QStringLiteral("Промени"));
    dialog.setWindowTitle(QStringLiteral("Редакция на Изглед при ползване"));
  } else {
    dialog.setWindowTitle(QStringLiteral("Добавяне на Изглед при ползване"));
  }
  if (dialog.exec() != QDialog::Accepted)
    return 0;
  // Reached only after a successful store; on cancel the caller's name stays as it was.
  name = dialog.EditName->text();
  return dialog.ViewID;
}
