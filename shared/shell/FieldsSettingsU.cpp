/*
 * Applies a FieldsSettings document to a data set and gives the settings dialog an editable model
 * of the same document. SetDataSetFields parses the text, then hands the Auto elements to
 * applyAuto and the Manual ones to applyManual, which change the fields in place. Both the
 * application and the dialog work from the one table in kinds(). The model goes the other way:
 * LoadFields merges the data set's fields with the document into grid rows and AutoItems, and
 * PrepareXML writes them back. Its loading_ flag separates rows filled by LoadFields from edits by
 * the user.
 */
#include "FieldsSettingsU.h"

#include "ExportFuncU.h"
#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "NomFieldsSettingsU.h"
#include "QorXmlNode.h"
#include "SqlErrors.h"

namespace Internal::FieldsSettingsUImpl {

// The presets of the nomenclature framework (NomFieldsSettingsU.h) with the
// caption prefix of each kind; kind 20 passes its SubKind as the document
// view. Captions and groups are the dialog's menu.
std::vector<TFieldsSettingsKind>& kinds()
{
  static const char* const standard = "Стандартни номенклатури";
  static const char* const hr = "Човешки ресурси";
  static const char* const fees = "Хонорари";
  // The table is built on the first call and lives until the program ends. It is not const,
  // because SetFieldsSettingsPreset replaces presets in it, and later calls see the change.
  // Captions are not unique, as kinds 10 and 22 show, so rows are found by their Kind number.
  static std::vector<TFieldsSettingsKind> table = {
      {1, "Стоки и услуги", standard,
       [](DataSet& d, int) { ApplyStokiViewFieldSettings(&d, true, QStringLiteral("Стоки - ")); }},
      {2, "Контрагенти", standard,
       [](DataSet& d, int) { ApplyContrViewFieldSettings(&d, true, QStringLiteral("Контрагент - ")); }},
      {3, "Обекти", standard,
       [](DataSet& d, int) { ApplyObektiViewFieldSettings(&d, true, QStringLiteral("Обект - ")); }},
      {4, "Лица", standard,
       [](DataSet& d, int) { ApplyPeopleViewFieldSettings(&d, true, QStringLiteral("Лице - ")); }},
      {5, "Дълготрайни активи", standard,
       [](DataSet& d, int) { ApplyDAViewFieldSettings(&d, QStringLiteral("ДА - "), QString()); }},
      {6, "Потребителски номенклатури", nullptr,
       [](DataSet& d, int) { ApplyUNFieldSettings(&d); }},
      {7, "Потребителски структури", nullptr,
       [](DataSet& d, int) { ApplyUSFieldSettings(&d); }},
      {8, "Подразделения", hr,
       [](DataSet& d, int) { ApplyHREnterpriseViewFieldSettings(&d, QStringLiteral("Подразделение - ")); }},
      {9, "Работни места", hr,
       [](DataSet& d, int) { ApplyHRWorkPlaceViewFieldSettings(&d, QStringLiteral("Раб.място - ")); }},
      {10, "Договори", hr,
       [](DataSet& d, int) { ApplyHRDogViewFieldSettings(&d, QStringLiteral("Договор - ")); }},
      {11, "Допълнителни възнаграждения", hr,
       [](DataSet& d, int) { ApplyHRDogExtraPaymentViewFieldSettings(&d, QStringLiteral("Договор доп. възн. - ")); }},
      {12, "Прекратявания на договори", hr,
       [](DataSet& d, int) { ApplyHRDogEndViewFieldSettings(&d, QStringLiteral("Прекратяване - ")); }},
      {13, "Болнични", hr,
       [](DataSet& d, int) { ApplyHRBLViewFieldSettings(&d, QStringLiteral("Болничен - ")); }},
      {14, "Отпуски", hr,
       [](DataSet& d, int) { ApplyHROtpViewFieldSettings(&d, QStringLiteral("Отпуск - ")); }},
      {15, "Прекратявания на отпуски", hr,
       [](DataSet& d, int) { ApplyHROtpPauseViewFieldSettings(&d, QStringLiteral("Прекратяване на отпуск - ")); }},
      {16, "График отпуски", hr,
       [](DataSet& d, int) { ApplyHROtpScheduleViewFieldSettings(&d, QStringLiteral("График - ")); }},
      {17, "Допълнителни трудови доходи", hr,
       [](DataSet& d, int) { ApplyHRAddIncomeViewFieldSettings(&d, QStringLiteral("Допълнителен трудов доход - ")); }},
      {18, "Данъчни облекчения", hr,
       [](DataSet& d, int) { ApplyHRTaxReliefViewFieldSettings(&d, QStringLiteral("Данъчно облекчение - ")); }},
      {19, "Състояние на Дълготрайни активи", nullptr,
       [](DataSet& d, int) { ApplyDANalViewFieldSettings(&d, QStringLiteral("Състояние - ")); }},
      {20, "Изглед по документи", nullptr,
       [](DataSet& d, int view) { ApplyDocViewFieldSettings(&d, view, QString(), QString()); }},
      {21, "Хонорари", fees,
       [](DataSet& d, int) { ApplyHonHonViewFieldSettings(&d, QStringLiteral("Хонорар - ")); }},
      {22, "Договори", fees,
       [](DataSet& d, int) { ApplyHonDogViewFieldSettings(&d, QStringLiteral("Договор - ")); }},
      {23, "Настройки чрез съхранена процедура", nullptr, {}},
  };
  return table;
}

// The rows of the host procedure: FieldName, DisplayLabel and the optional
// DisplayFormat, DisplayWidth and Visible.
void applyProcedure(DataSet& dataSet, const QString& name)
{
  // The name is checked before the lookup, and the lookup before the data set is opened, so a
  // malformed or unregistered name ends in its own message. SetDataSetFields turns these
  // exceptions into its warning.
  if (!IsPlainIdentifier(name) || name.contains(QLatin1Char(' ')))
    throw EQorException(QStringLiteral("Невалидно име на съхранена процедура \"%1\"!").arg(name));
  if (!FindRowsProcedure(name))
    throw EQorException(QStringLiteral("Не е открита съхранената процедура \"%1\"!").arg(name));
  TQorStoredProcDataSet rows(PackAdoConnection);
  rows.procedureName = name;
  rows.open();
  Field* fieldName = rows.fieldByName(QStringLiteral("FieldName"));
  Field* label = rows.fieldByName(QStringLiteral("DisplayLabel"));
  // The three optional columns are tested for null below. A procedure without DisplayWidth goes
  // through ApplyFieldSettings, which is given no width, and one without Visible leaves visibility
  // alone.
  Field* format = rows.findField(QStringLiteral("DisplayFormat"));
  Field* width = rows.findField(QStringLiteral("DisplayWidth"));
  Field* visible = rows.findField(QStringLiteral("Visible"));
  for (rows.first(); !rows.eof(); rows.next()) {
    const QString target = fieldName->asString();
    const QString fmt = format ? format->asString() : QString();
    if (width)
      ApplyFieldSettings2(&dataSet, target, label->asString(), fmt, width->asInteger());
    else
      ApplyFieldSettings(&dataSet, target, label->asString(), fmt);
    // Exactly 1 shows the field; other numbers, such as 0 or 2, hide it.
    if (visible)
      dataSet.fieldByName(target)->visible = visible->asInteger() == 1;
  }
}

void applyAuto(DataSet& dataSet, const QorXmlNode& setting)
{
  // A missing Kind reads as 0, which matches no row of the table, so the setting does nothing.
  const int kind = GetValueByXMLInt(&setting, QStringLiteral("Kind"), 0);
  // The procedure kind is handled before the table is searched, because its row has no preset and
  // its parameter is the text SubKindString, not the number SubKind.
  if (kind == FieldsSettingsProcedureKind) {
    const QString name = setting.attribute(QStringLiteral("SubKindString"));
    if (!name.isEmpty())
      applyProcedure(dataSet, name);
    return;
  }
  // Preset is tested because calling an empty std::function throws, which would end the whole
  // application of the document.
  for (const TFieldsSettingsKind& k : kinds())
    if (k.Kind == kind && k.Preset)
      k.Preset(dataSet, GetValueByXMLInt(&setting, QStringLiteral("SubKind"), 0));
}

// Decides which fields have a display format here; applyManual and LoadFields share it, so a text
// field neither receives a format nor contributes its own to the grid.
bool takesFormat(const Field& f) { return isNumericType(f.dataType()) || isDateTimeType(f.dataType()); }

// The element name is the field name, and a setting for a field the data set lacks is skipped.
// What the element leaves out keeps its current value, which may come from an automatic setting:
// if a preset captioned the field and the element holds just Visible="False", the field is hidden
// and the preset's caption remains.
void applyManual(DataSet& dataSet, const QorXmlNode& setting)
{
  Field* f = dataSet.findField(setting.name());
  if (!f)
    return;
  if (setting.hasAttribute(QStringLiteral("DisplayLabel")))
    f->setDisplayLabel(setting.attribute(QStringLiteral("DisplayLabel")));
  f->visible = GetValueByXMLBool(&setting, QStringLiteral("Visible"), f->visible);
  f->setDisplayWidth(GetValueByXMLInt(&setting, QStringLiteral("DisplayWidth"), f->displayWidth()));
  if (takesFormat(*f) && setting.hasAttribute(QStringLiteral("DisplayFormat")))
    f->displayFormat = setting.attribute(QStringLiteral("DisplayFormat"));
}

std::unique_ptr<QorXmlNode> parseSettings(const QString& xml)
{
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(xml), &error);
  // The parser's message travels as the exception's details, so SetDataSetFields can show it on a
  // line of its own below the general text.
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  return root;
}

} // namespace Internal::FieldsSettingsUImpl

using namespace Internal::FieldsSettingsUImpl;

const std::vector<TFieldsSettingsKind>& FieldsSettingsKinds() { return kinds(); }

void SetFieldsSettingsPreset(int kind, TFieldsSettingsPreset preset)
{
  // The preset is moved inside the loop, which is sound because each Kind occurs once in the
  // table. An unknown kind changes nothing, and the procedure kind is refused since applyAuto
  // handles it without a preset.
  for (TFieldsSettingsKind& k : kinds())
    if (k.Kind == kind && kind != FieldsSettingsProcedureKind)
      k.Preset = std::move(preset);
}

void SetDataSetFields(DataSet* dataSet, const QString& xml)
{
  if (!dataSet || xml.isEmpty())
    return;
  try {
    const std::unique_ptr<QorXmlNode> root = parseSettings(xml);
    // Automatic settings must run first: applyManual overwrites what they set, and that is how
    // manual settings win.
    if (const QorXmlNode* autos = root->firstChildElement(QStringLiteral("Auto")))
      for (const QorXmlNode* setting : autos->childElements())
        applyAuto(*dataSet, *setting);
    if (const QorXmlNode* manual = root->firstChildElement(QStringLiteral("Manual")))
      for (const QorXmlNode* setting : manual->childElements())
        applyManual(*dataSet, *setting);
  } catch (const EQorException& e) {
    ShowWarningMsg(QStringLiteral("Възникнала е грешка при настройка на полета!"),
                   e.details().isEmpty() ? e.message() : e.message() + QLatin1Char('\n') + e.details());
  } catch (const std::exception& e) {
    ShowWarningMsg(QStringLiteral("Възникнала е грешка при настройка на полета!"), QString::fromUtf8(e.what()));
  }
}

TFieldsSettingsModel::TFieldsSettingsModel()
{
  Fields.name = QStringLiteral("FieldsSettings");
  Fields.addField(QStringLiteral("ID"), FieldType::AutoInc)->visible = false;
  Field* name = Fields.addField(QStringLiteral("Name"), FieldType::WideString, 100);
  name->setDisplayLabel(QStringLiteral("Поле"));
  name->setDisplayWidth(30);
  Field* label = Fields.addField(QStringLiteral("DisplayLabel"), FieldType::WideString, 100);
  label->setDisplayLabel(QStringLiteral("Потребителско наименование"));
  label->setDisplayWidth(40);
  Fields.addField(QStringLiteral("Visible"), FieldType::Boolean)->setDisplayLabel(QStringLiteral("Видимо"));
  Fields.addField(QStringLiteral("DisplayFormat"), FieldType::WideString, 100)
      ->setDisplayLabel(QStringLiteral("Формат"));
  Fields.addField(QStringLiteral("DisplayWidth"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Ширина"));
  // The handlers capture this, so the model has to stay at one address; its copying is deleted for
  // the same effect. Posts made by LoadFields are not edits by the user and do not mark the model
  // as modified.
  Fields.events.afterPost = [this](DataSet&) {
    if (!loading_)
      SetModified(true);
  };
  // Rows come only from the data set's fields.
  Fields.events.beforeInsert = [this](DataSet&) {
    if (!loading_)
      throw EAbortQor();
  };
  // Unlike inserting, deleting is refused even while loading, as LoadFields just appends rows.
  Fields.events.beforeDelete = [](DataSet&) { throw EAbortQor(); };
}

TFieldsSettingsModel::~TFieldsSettingsModel() = default;

void TFieldsSettingsModel::SetModified(bool modified)
{
  // OnModify is called on every call, even if the value stays the same, so a listener may get true
  // several times in a row.
  modified_ = modified;
  if (OnModify)
    OnModify(modified);
}

// Adds the columns that LoadFields fills later, and is called before Fields is opened. The prefix
// keeps them apart from the grid's own columns: a characteristic called Visible becomes
// AddChar_Visible. FieldName is left out because it is the lookup key and would repeat the Name
// column.
void TFieldsSettingsModel::addCharacteristicColumns(DataSet& characteristics)
{
  for (int i = 0; i < characteristics.fieldCount(); ++i) {
    const Field* s = characteristics.field(i);
    if (s->fieldName().compare(QLatin1String("FieldName"), Qt::CaseInsensitive) == 0)
      continue;
    CopyFieldDefinition(Fields, *s, QLatin1String(AddCharPrefix) + s->fieldName());
  }
}

void TFieldsSettingsModel::LoadFields(DataSet& dataSet, const QString& xml)
{
  std::unique_ptr<MemDataSet> characteristics;
  // A missing or closed characteristics table, or one without FieldName, is dropped here, so the
  // row loop below needs to test just the pointer.
  if (FieldsAddCharacteristicsType == 1) {
    characteristics = ExpGetPlenvarFieldsAddCharacteristicsInMem(&dataSet);
    if (characteristics && characteristics->active() && characteristics->findField(QStringLiteral("FieldName")))
      addCharacteristicColumns(*characteristics);
    else
      characteristics.reset();
  }
  // Opens the model for filling: loading_ lets append past the beforeInsert handler, and Name is
  // made writable for the field names. Both are put back on success and in the catch block, so a
  // failed load does not leave the grid open to inserts.
  loading_ = true;
  Fields.fieldByName(QStringLiteral("Name"))->readOnly = false;
  try {
    Fields.open();
    const QorXmlNode* manual = nullptr;
    // Declared outside the if because manual points into this tree and is used in the row loop
    // below.
    std::unique_ptr<QorXmlNode> root;
    if (!xml.isEmpty()) {
      root = parseSettings(xml);
      if (const QorXmlNode* autos = root->firstChildElement(QStringLiteral("Auto")))
        for (const QorXmlNode* a : autos->childElements())
          AutoItems.push_back({GetValueByXML(a, QStringLiteral("Name"), QStringLiteral("Неоткрит")).toString(),
                               {GetValueByXMLInt(a, QStringLiteral("Kind"), 0), GetValueByXMLInt(a, QStringLiteral("SubKind"), 0),
                                a->attribute(QStringLiteral("SubKindString"))}});
      manual = root->firstChildElement(QStringLiteral("Manual"));
    }
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
      const Field* f = dataSet.field(i);
      Fields.append();
      Fields.fieldByName(QStringLiteral("Name"))->setAsString(f->fieldName());
      // A label equal to the field name is shown as empty, meaning no caption of its own. For a
      // field Price labelled Price the cell is blank and PrepareXML writes no DisplayLabel; a
      // different label is kept as the starting value.
      QString label = f->displayLabel() == f->fieldName() ? QString() : f->displayLabel();
      bool visible = true;
      QString format = takesFormat(*f) ? f->displayFormat : QString();
      int width = f->displayWidth();
      // Values from the document replace those taken from the data set, attribute by attribute; a
      // missing attribute leaves the data set's value in the row.
      if (const QorXmlNode* m = manual ? manual->firstChildElement(f->fieldName()) : nullptr) {
        label = GetValueByXML(m, QStringLiteral("DisplayLabel"), label).toString();
        visible = GetValueByXMLBool(m, QStringLiteral("Visible"), visible);
        format = GetValueByXML(m, QStringLiteral("DisplayFormat"), format).toString();
        width = GetValueByXMLInt(m, QStringLiteral("DisplayWidth"), width);
      }
      Fields.fieldByName(QStringLiteral("DisplayLabel"))->setAsString(label);
      Fields.fieldByName(QStringLiteral("Visible"))->setAsBoolean(visible);
      Fields.fieldByName(QStringLiteral("DisplayFormat"))->setAsString(format);
      Fields.fieldByName(QStringLiteral("DisplayWidth"))->setAsInteger(width);
      // locate moves to the record describing this field, and its values are copied by prefixed
      // column name. The key column FieldName has no AddChar_ counterpart, so findField returns
      // null and it is passed over. A field without a record keeps these cells unset.
      if (characteristics &&
          characteristics->locate(QStringLiteral("FieldName"), f->fieldName()))
        for (int c = 0; c < characteristics->fieldCount(); ++c)
          if (Field* target = Fields.findField(QLatin1String(AddCharPrefix) + characteristics->field(c)->fieldName()))
            target->setValue(characteristics->field(c)->value());
      Fields.post();
    }
  } catch (...) {
    loading_ = false;
    Fields.fieldByName(QStringLiteral("Name"))->readOnly = true;
    throw;
  }
  loading_ = false;
  Fields.fieldByName(QStringLiteral("Name"))->readOnly = true;
  Fields.first();
}

QString TFieldsSettingsModel::PrepareXML()
{
  QorXmlNode root(QStringLiteral("FieldsSettings"));
  QorXmlNode* manual = root.appendElement(QStringLiteral("Manual"));
  // If the grid table was not opened, Manual is written empty and the automatic settings are still
  // saved.
  if (Fields.active()) {
    Fields.checkBrowseMode();
    // The filter state and position are taken before the filter goes off, because recordCount has
    // to cover the hidden rows too; otherwise their settings would be missing from the document.
    // The filter is put back before the bookmark, with the controls disabled throughout.
    const bool filtered = Fields.filtered();
    const Bookmark here = Fields.bookmark();
    Fields.disableControls();
    Fields.setFiltered(false);
    for (int r = 0; r < Fields.recordCount(); ++r) {
      const auto value = [&](const char* name) { return Fields.valueAt(r, Fields.fieldByName(QLatin1String(name))); };
      QorXmlNode* e = manual->appendElement(value("Name").toString());
      // A label of spaces counts as empty and is not written, so on applying the document the
      // caption from an automatic setting or the data set stays.
      const QString label = value("DisplayLabel").toString().trimmed();
      if (!label.isEmpty())
        e->setAttribute(QStringLiteral("DisplayLabel"), label);
      // Visible and DisplayWidth are written for every row, so a document saved here overrides the
      // automatic settings in these two for each listed field. DisplayLabel and DisplayFormat
      // override them just where filled in.
      e->setAttribute(QStringLiteral("Visible"), value("Visible").toBool());
      const QString format = value("DisplayFormat").toString().trimmed();
      if (!format.isEmpty())
        e->setAttribute(QStringLiteral("DisplayFormat"), format);
      e->setAttribute(QStringLiteral("DisplayWidth"), value("DisplayWidth").toInt());
    }
    Fields.setFiltered(filtered);
    Fields.gotoBookmark(here);
    Fields.enableControls();
  }
  QorXmlNode* autos = root.appendElement(QStringLiteral("Auto"));
  for (std::size_t i = 0; i < AutoItems.size(); ++i) {
    const TAutoSetFieldsItem& item = AutoItems[i];
    // Numbered from 1 by position: the first item becomes Auto1, the third Auto3. After a removal
    // the numbers close up, which is harmless because reading goes by order.
    QorXmlNode* e = autos->appendElement(QStringLiteral("Auto%1").arg(i + 1));
    e->setAttribute(QStringLiteral("Kind"), item.Settings.Kind);
    e->setAttribute(QStringLiteral("SubKind"), item.Settings.SubKind);
    e->setAttribute(QStringLiteral("SubKindString"), item.Settings.SubKindString);
    e->setAttribute(QStringLiteral("Name"), item.Caption);
  }
  return root.toString();
}

void TFieldsSettingsModel::AddAuto(const QString& caption, const TAutoSetFieldsObj& settings)
{
  // Placed at the end, the new item is applied after the earlier automatic settings and so wins
  // over them.
  AutoItems.push_back({caption, settings});
  SetModified(true);
}

// Both questions are asked before AddAuto, so a cancel leaves the list and the modified flag
// untouched. The answer goes into SubKind for a document view and into SubKindString for a
// procedure, the same places applyAuto reads. Other kinds are added without asking.
bool TFieldsSettingsModel::AddAutoOfKind(const TFieldsSettingsKind& kind)
{
  TAutoSetFieldsObj settings{kind.Kind, 0, QString()};
  QString suffix;
  if (kind.Kind == FieldsSettingsDocViewKind) {
    int id = 0;
    if (!NomOneChoice("Pemrak", "OneChoiceDocView", id, QString()))
      return false;
    settings.SubKind = id;
    QSqlQuery q = RunSql(PackAdoConnection, QStringLiteral("SELECT \"Name\" FROM \"N_DocView\" WHERE \"ID\" = ?"), {id});
    // If the view's row is not found, the item is still added, with the kind's caption alone.
    if (q.next())
      suffix = QStringLiteral(" - ") + q.value(0).toString();
  } else if (kind.Kind == FieldsSettingsProcedureKind) {
    QString name;
    if (!InputQueryQor(QStringLiteral("Име на съхранена процедура"), QString(), name))
      return false;
    settings.SubKindString = name;
    suffix = QStringLiteral(" - ") + name;
  }
  AddAuto(QString::fromUtf8(kind.Caption) + suffix, settings);
  return true;
}

void TFieldsSettingsModel::RemoveAutos(std::vector<int> indexes)
{
  // Erasing from the highest index down keeps the lower ones valid, and repeats are dropped so
  // that a neighbour is not erased. With items A, B, C, D and indexes 1, 3, 1 the list becomes 3,
  // 1: D goes, then B, leaving A and C. Indexes outside the list are skipped.
  std::sort(indexes.begin(), indexes.end(), std::greater<>());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  for (int i : indexes)
    if (i >= 0 && i < int(AutoItems.size()))
      AutoItems.erase(AutoItems.begin() + i);
  SetModified(true);
}
