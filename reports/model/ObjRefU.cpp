/*
 * Builds a report's definition in memory, either from the rows of the database definition tables
 * or from an ini file, and writes it back to ini. TSprDescription holds the lists: fields first,
 * then table columns, conditions, ordering and the other parts, which point at those fields and
 * columns instead of copying them. A part can also own a private field, and a flag tells the two
 * cases apart. Because parts find their targets by Tag or name, fields must be loaded before
 * columns, and columns before the parts that refer to them. The fields also produce the in-memory
 * result table, which ApplyFixedTable may later replace with the one built from the calculated
 * objects.
 */
#include "ObjRefU.h"
#include "SqlErrors.h"

#include "QorException.h"
#include "QorIniFile.h"
#include "ReportCallContext.h"
#include "SprIniValues.h"

#include <QDir>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>
#include <cstdlib>

namespace Internal::ObjRefUImpl {

// A NULL or non-numeric column gives 0, so the "== 2" tests in the loaders below read it as false.
int intOf(const QSqlRecord& row, const char* column) { return row.value(QLatin1String(column)).toInt(); }
QString textOf(const QSqlRecord& row, const char* column) { return row.value(QLatin1String(column)).toString(); }
// Splits text on Windows, old Mac and Unix line ends. One empty last line is dropped, so
// "a\r\nb\r\n" gives two lines, while blank lines in the middle stay.
QStringList linesOf(const QString& text)
{
  if (text.isEmpty())
    return {};
  // The two-character break has to come first in the pattern; otherwise "\r\n" would count as two
  // breaks and put an empty line between the real ones.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(breaks);
  if (lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// Codes other than these five become 0, which CreateField turns into a plain string field.
int fieldTypeOf(int ft) { return ft == 4 || ft == 5 || ft == 7 || ft == 9 || ft == 10 ? ft : 0; }
// Accepts 1 to 8, 10 and 11; the rest, 0 included, becomes 9.
int kindOf(int tip) { return (tip >= 1 && tip <= 8) || tip == 10 || tip == 11 ? tip : 9; }
// 0 stands for no valid operator; 1 to 15 pass unchanged.
int operatorOf(int usl) { return usl >= 1 && usl <= 15 ? usl : 0; }
// Blank text becomes a null variant. Together with textOfVariant this keeps null through an ini
// round trip, since null is written as empty text; a value of spaces only also comes back as null.
QVariant variantOf(const QString& text) { return text.trimmed().isEmpty() ? QVariant() : QVariant(text); }
QString textOfVariant(const QVariant& v) { return v.isNull() || !v.isValid() ? QString() : v.toString(); }

// The rows of one definition table of the report, in the given order.
std::vector<QSqlRecord> rowsOf(const QSqlDatabase& db, const char* table, int key, const char* order = nullptr)
{
  // The rows are copied out completely before returning, so callers can run further queries on the
  // same connection while looping over them.
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // Table and column names cannot be bound as parameters, so they are put into the text and must
  // be literals from this code; the report key is bound.
  QString sql = QStringLiteral("SELECT * FROM \"%1\" WHERE \"Spr\" = :spr").arg(QLatin1String(table));
  // "Np" gives the order and the table's own key settles ties, so rows with equal "Np" still come
  // in a repeatable order. Without an order argument the sequence is up to the database.
  if (order)
    sql += QStringLiteral(" ORDER BY \"Np\", \"%1\"").arg(QLatin1String(order));
  if (!q.prepare(sql))
    throw SqlFailure(q.lastError(), QStringLiteral("Грешка при работа с базата данни."));
  q.bindValue(QStringLiteral(":spr"), key);
  if (!q.exec())
    throw SqlFailure(q.lastError(), QStringLiteral("Грешка при работа с базата данни."));
  std::vector<QSqlRecord> rows;
  while (q.next())
    rows.push_back(q.record());
  return rows;
}

// Accepts null and then writes no section; readOwnField takes the absent section as null again.
void writeOwnField(const TFieldRef* own, const QString& section, TQorIniFile& ini)
{
  if (own)
    own->SaveToIni(section, ini);
}

std::unique_ptr<TFieldRef> readOwnField(const QString& section, const TQorIniFile& ini)
{
  if (!ini.SectionExists(section))
    return nullptr;
  auto field = std::make_unique<TFieldRef>();
  field->LoadFromIni(section, ini);
  return field;
}

// A part's field by the rule of the definition tables: F = 1 a field
// definition, otherwise the table column of that key (and the part's Tag).
void setFieldByRule(TDescription& part, const TSprDescription& d, int f, int key)
{
  // With f = 1 the part's Tag is left alone. In the other case Tag keeps the column key, which
  // TDescription::LoadFromIni later uses to tell a column from a field of the same name.
  if (f == 1) {
    part.SetField(d.FindByTag(key, false));
  } else {
    part.SetField(d.FindByTag(key, true));
    part.Tag = key;
  }
}

// Reads the items from sections numbered from the report number: for report 12 with three items,
// itemName12, itemName13 and itemName14, matching the save lambda in SaveToIni. The list is not
// emptied first, so items are added after those already there.
template <class T>
void loadList(TNavigatedObjectList<T>& list, const char* listName, const char* itemName, int n, const TQorIniFile& ini,
              const TSprDescription& owner)
{
  const int count = ReadSprIniCount(ini, QLatin1String(listName) + QString::number(n), QStringLiteral("Count"),
                                    list.Count(), int(ini.Sections().size()));
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<T>();
    item->LoadFromIni(QLatin1String(itemName) + QString::number(n + i), ini, owner);
    list.Add(std::move(item));
  }
}

// The encoding is set before Save so that the Cyrillic texts are written as Windows-1251. A failed
// save raises an error naming the file's path.
void writeFile(TQorIniFile& ini)
{
  ini.SetEncoding(TQorIniFile::Encoding::Windows1251);
  if (!ini.Save())
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(QDir::toNativeSeparators(ini.FileName())));
}

} // namespace Internal::ObjRefUImpl

// One generator for the whole process, seeded from the system source on the first call; later
// calls continue the same sequence.
QRandomGenerator& ReportRandom()
{
  static QRandomGenerator generator(QRandomGenerator::system()->generate());
  return generator;
}

// ---- TFieldRef

void TFieldRef::Assign(const TFieldRef& s)
{
  Number = s.Number;
  Visible = s.Visible;
  DisplayLabel = s.DisplayLabel;
  Width = s.Width;
  Format = s.Format;
  Sum = s.Sum;
  IsNew = s.IsNew;
  Name = s.Name;
  FieldType = s.FieldType;
  Formula = s.Formula;
  Tag = s.Tag;
}

// The caller owns the copy, which shares nothing with the original, so either can be freed first.
std::unique_ptr<TFieldRef> TFieldRef::Clone() const
{
  auto copy = std::make_unique<TFieldRef>();
  copy->Assign(*this);
  return copy;
}

// Set Tag to the row's key before calling, because a summed field is marked by turning that Tag
// negative. The flag columns use 2 for yes; other values mean no.
void TFieldRef::LoadFromDataSet(const QSqlRecord& row)
{
  using namespace Internal::ObjRefUImpl;
  Number = intOf(row, "Np");
  Visible = intOf(row, "V") == 2;
  DisplayLabel = textOf(row, "Dl");
  Width = intOf(row, "Dw");
  Format = textOf(row, "Df");
  Sum = intOf(row, "Suma") == 2;
  IsNew = intOf(row, "New") == 2;
  Name = textOf(row, "Fn");
  FieldType = fieldTypeOf(intOf(row, "Ft"));
  Formula = linesOf(textOf(row, "Form"));
  // Key 7 becomes -7, and a Tag that is not positive becomes -1, so a summed field always ends
  // with a negative Tag. FindByTag compares absolute values and therefore still finds it under key
  // 7.
  if (Sum)
    Tag = Tag > 0 ? -Tag : -1;
}

void TFieldRef::SaveToIni(const QString& section, TQorIniFile& ini) const
{
  WriteSprIniText(ini, section, QStringLiteral("Name"), Name);
  ini.WriteInteger(section, QStringLiteral("Number"), Number);
  ini.WriteBool(section, QStringLiteral("Visible"), Visible);
  WriteSprIniText(ini, section, QStringLiteral("DisplayLabel"), DisplayLabel);
  ini.WriteInteger(section, QStringLiteral("Width"), Width);
  WriteSprIniText(ini, section, QStringLiteral("Format"), Format);
  ini.WriteBool(section, QStringLiteral("Sum"), Sum);
  ini.WriteBool(section, QStringLiteral("IsNew"), IsNew);
  ini.WriteInteger(section, QStringLiteral("FieldType"), FieldType);
  ini.WriteInteger(section, QStringLiteral("Tag"), Tag);
  // The line count is in the section with suffix "Formula" and the lines in the one with suffix
  // "_Formula"; LoadFromIni reads both names, so they must change together.
  ini.WriteInteger(section + QStringLiteral("Formula"), QStringLiteral("Count"), int(Formula.size()));
  for (int i = 0; i < Formula.size(); ++i)
    WriteSprIniText(ini, section + QStringLiteral("_Formula"), QString::number(i), Formula.at(i));
}

// Expects a fresh object: the formula lines are appended, so loading twice into one object would
// double them.
void TFieldRef::LoadFromIni(const QString& section, const TQorIniFile& ini)
{
  const QString error = QStringLiteral("ErrorReadingIniFile");
  Name = ReadSprIniText(ini, section, QStringLiteral("Name"), error);
  Number = ini.ReadInteger(section, QStringLiteral("Number"), 0);
  Visible = ini.ReadBool(section, QStringLiteral("Visible"), false);
  DisplayLabel = ReadSprIniText(ini, section, QStringLiteral("DisplayLabel"), error);
  Width = ini.ReadInteger(section, QStringLiteral("Width"), 0);
  Format = ReadSprIniText(ini, section, QStringLiteral("Format"), error);
  Sum = ini.ReadBool(section, QStringLiteral("Sum"), false);
  IsNew = ini.ReadBool(section, QStringLiteral("IsNew"), false);
  // Ini files may carry 0 to 10, a wider range than fieldTypeOf lets through from the tables;
  // codes CreateField has no case for end up as string fields there.
  const int type = ini.ReadInteger(section, QStringLiteral("FieldType"), 0);
  FieldType = type >= 0 && type <= 10 ? type : 0;
  Tag = ini.ReadInteger(section, QStringLiteral("Tag"), 0);
  // The number of keys in the lines' section is passed along with the stored count, so that the
  // count can be held against what is really there.
  const int lines = ReadSprIniCount(ini, section + QStringLiteral("Formula"), QStringLiteral("Count"), 0,
                                    int(ini.Keys(section + QStringLiteral("_Formula")).size()));
  for (int i = 0; i < lines; ++i)
    Formula << ReadSprIniText(ini, section + QStringLiteral("_Formula"), QString::number(i));
}

// Adds a matching column to the table and returns it; the pointer belongs to the table. The type
// code picks the column type, and the display settings are then applied to whichever column was
// made.
Field* TFieldRef::CreateField(DataSet& table) const
{
  Field* f = nullptr;
  switch (FieldType) {
  case 4:
  case 9:
    // The leading :: is needed because the member FieldType hides the global type of the same name
    // inside this class.
    f = table.addField(Name, ::FieldType::Integer);
    f->displayFormat = Format;
    // Codes 4 and 9 are both integers; the attribute set is what distinguishes 9 in the finished
    // table.
    if (FieldType == 9)
      f->attributeSet = QStringLiteral("1");
    break;
  case 5:
    f = table.addField(Name, ::FieldType::DateTime);
    f->displayFormat = Format;
    break;
  case 7:
    // Width doubles as the string size here, with a negative width raised to 0. The default branch
    // gives no size.
    f = table.addField(Name, ::FieldType::String, std::max(Width, 0));
    break;
  case 10:
    f = table.addField(Name, ::FieldType::Float);
    f->displayFormat = Format;
    break;
  default:
    f = table.addField(Name, ::FieldType::String);
    break;
  }
  f->visible = Visible;
  f->setDisplayLabel(DisplayLabel);
  f->setDisplayWidth(Width);
  f->tag = Tag;
  if (IsNew) {
    const QString formula = Formula.join(QLatin1Char('\n'));
    // The formula travels in constraintMessage. A blank formula is replaced by one space, so the
    // message of an IsNew field is never empty.
    f->constraintMessage = formula.trimmed().isEmpty() ? QStringLiteral(" ") : formula;
  }
  return f;
}

// ---- TSprTables

TSprTables::TSprTables()
{
  Visible = true;
  FieldType = 2;
}

// Points the column at a field it does not own, which must outlive the column. With no field but a
// row given, it builds an own field from the row instead. The former own field is freed first, so
// do not pass that one in.
void TSprTables::SetField(TFieldRef* field, const QSqlRecord* row)
{
  own_.reset();
  HaveOwnFields = false;
  source_ = field;
  if (!field && row) {
    auto loaded = std::make_unique<TFieldRef>();
    loaded->LoadFromDataSet(*row);
    SetOwnField(std::move(loaded));
  }
}

// Takes ownership and keeps source_ on the owned object. Passing null leaves the column with no
// source and HaveOwnFields false.
void TSprTables::SetOwnField(std::unique_ptr<TFieldRef> field)
{
  own_ = std::move(field);
  source_ = own_.get();
  HaveOwnFields = own_ != nullptr;
}

void TSprTables::Clear()
{
  own_.reset();
  source_ = nullptr;
  HaveOwnFields = false;
}

// A plain TFieldRef source copies just the common properties and leaves Kind and the source field
// as they were. From another column, an own field is cloned, while a borrowed one is shared by
// pointer and so stays tied to the description it came from.
void TSprTables::Assign(const TFieldRef& source)
{
  TFieldRef::Assign(source);
  if (const auto* column = dynamic_cast<const TSprTables*>(&source)) {
    Kind = column->Kind;
    TableFieldNameForFmla = column->TableFieldNameForFmla;
    if (column->HaveOwnFields && column->source_)
      SetOwnField(column->source_->Clone());
    else
      SetField(column->source_);
  }
}

std::unique_ptr<TFieldRef> TSprTables::Clone() const
{
  auto copy = std::make_unique<TSprTables>();
  copy->Assign(*this);
  return copy;
}

// Source may be null, and the column then gets a generated name. Tag is not set here;
// LoadFromTables sets it after the call.
void TSprTables::LoadFromDataSet(const QSqlRecord& row, TFieldRef* source)
{
  using namespace Internal::ObjRefUImpl;
  SetField(source);
  Number = intOf(row, "Np");
  Kind = kindOf(intOf(row, "Tip"));
  Sum = intOf(row, "Suma") == 2;
  // Taking over the source's name means a column and its field usually share one name, so a lookup
  // by name alone cannot tell them apart. Without a source the name is "F" and a random number
  // from 0 to 19999999.
  Name = source ? source->Name : QStringLiteral("F") + QString::number(ReportRandom().bounded(20000000));
  DisplayLabel = textOf(row, "Dl");
  Width = intOf(row, "Dw");
  Format = textOf(row, "Df");
  TableFieldNameForFmla = textOf(row, "Fn");
  Formula = linesOf(textOf(row, "Form"));
}

void TSprTables::SaveToIni(const QString& section, TQorIniFile& ini) const
{
  TFieldRef::SaveToIni(section, ini);
  ini.WriteBool(section, QStringLiteral("HaveOwnFields"), HaveOwnFields);
  ini.WriteInteger(section, QStringLiteral("TableFieldType"), Kind);
  WriteSprIniText(ini, section, QStringLiteral("TableFieldNameForFmla"), TableFieldNameForFmla);
  // A borrowed field is stored by name alone and looked up again on load; an own field is written
  // out whole in its own section.
  if (!HaveOwnFields && source_)
    WriteSprIniText(ini, section, QStringLiteral("FieldName"), source_->Name);
  if (HaveOwnFields)
    Internal::ObjRefUImpl::writeOwnField(source_, section + QStringLiteral("OwnField"), ini);
}

// Restores the column's plain values but connects no source. HaveOwnFields may be true here while
// no field is set yet; the overload taking the field list completes the work.
void TSprTables::LoadFromIni(const QString& section, const TQorIniFile& ini)
{
  TFieldRef::LoadFromIni(section, ini);
  HaveOwnFields = ini.ReadBool(section, QStringLiteral("HaveOwnFields"), false);
  TableFieldNameForFmla = ReadSprIniText(ini, section, QStringLiteral("TableFieldNameForFmla"));
  const int kind = ini.ReadInteger(section, QStringLiteral("TableFieldType"), 9);
  Kind = kind >= 0 && kind <= 11 ? kind : 9;
}

// The fields must already be loaded, since a borrowed source is found among them by name. A name
// that is not found leaves the source null.
void TSprTables::LoadFromIni(const QString& section, const TQorIniFile& ini, const TFieldNavObjectList& fields)
{
  LoadFromIni(section, ini);
  if (HaveOwnFields) {
    SetOwnField(Internal::ObjRefUImpl::readOwnField(section + QStringLiteral("OwnField"), ini));
    // SetOwnField clears the flag when the section is missing, so it is set again to keep what the
    // ini says. HaveOwnFields can thus be true with a null source, which is why Assign and
    // writeOwnField check the pointer too.
    HaveOwnFields = true;
  } else {
    SetField(fields.FindByFieldName(ReadSprIniText(ini, section, QStringLiteral("FieldName"))));
  }
}

// ---- parts

void TDescription::SetField(TFieldRef* field)
{
  own_.reset();
  FHaveOwnFields = false;
  field_ = field;
}

// Sets the flag even for a null field, unlike TSprTables::SetOwnField, which derives it from the
// pointer.
void TDescription::SetOwnField(std::unique_ptr<TFieldRef> field)
{
  own_ = std::move(field);
  field_ = own_.get();
  FHaveOwnFields = true;
}

void TDescription::Clear()
{
  own_.reset();
  field_ = nullptr;
  FHaveOwnFields = false;
}

// Writes Tag along with the field's name; both are needed on load to find the same target again.
void TDescription::SaveToIni(const QString& section, TQorIniFile& ini) const
{
  ini.WriteInteger(section, QStringLiteral("Tag"), Tag);
  ini.WriteBool(section, QStringLiteral("FHaveOwnFields"), FHaveOwnFields);
  if (!FHaveOwnFields && field_)
    WriteSprIniText(ini, section, QStringLiteral("FieldName"), field_->Name);
  if (FHaveOwnFields)
    Internal::ObjRefUImpl::writeOwnField(field_, section + QStringLiteral("OwnField"), ini);
}

// Restores the part's target. An own field is read from its section; if that is absent, the flag
// is still set and the field stays as it was, null on a new part. A borrowed one is looked up in
// the owner, whose fields, and columns for parts with a Tag, must be loaded by then.
void TDescription::LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner)
{
  Tag = ini.ReadInteger(section, QStringLiteral("Tag"), 0);
  const bool own = ini.ReadBool(section, QStringLiteral("FHaveOwnFields"), false);
  if (own) {
    if (auto field = Internal::ObjRefUImpl::readOwnField(section + QStringLiteral("OwnField"), ini))
      SetOwnField(std::move(field));
    FHaveOwnFields = true;
    return;
  }
  const QString name = ReadSprIniText(ini, section, QStringLiteral("FieldName"));
  TFieldRef* field = nullptr;
  // A column often has its field's name, so Tag is tried first: with Tag 7 and name "A", a column
  // with key 7 named exactly "A" wins. If the name differs, or Tag is 0, the search goes on among
  // the fields, ignoring case.
  if (Tag != 0)
    if (TFieldRef* column = owner.FindByTag(Tag, true); column && column->Name == name)
      field = column;
  SetField(field ? field : owner.Fields.FindByFieldName(name));
}

void TConditioned::SaveToIni(const QString& section, TQorIniFile& ini) const
{
  TDescription::SaveToIni(section, ini);
  ini.WriteInteger(section, QStringLiteral("ConditionType"), Operator);
}

void TConditioned::LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner)
{
  TDescription::LoadFromIni(section, ini, owner);
  const int op = ini.ReadInteger(section, QStringLiteral("ConditionType"), 0);
  // Values outside 0 to 15 fall back to 0, the same result operatorOf gives for table rows.
  Operator = op >= 0 && op <= 15 ? op : 0;
}

// Borrows the second operand and frees an own one; null leaves the condition without a second
// field.
void TCondition::SetSecondField(TFieldRef* field)
{
  ownSecond_.reset();
  OwnSecondField = false;
  second_ = field;
}

void TCondition::Clear()
{
  TConditioned::Clear();
  SetSecondField(nullptr);
}

// The inherited flag FHaveOwnFields decides the form of both operands: either both are written
// whole or both by name.
void TCondition::SaveToIni(const QString& section, TQorIniFile& ini) const
{
  TConditioned::SaveToIni(section, ini);
  ini.WriteInteger(section, QStringLiteral("Number"), Number);
  WriteSprIniText(ini, section, QStringLiteral("Value"), Internal::ObjRefUImpl::textOfVariant(Value));
  if (!FHaveOwnFields && second_)
    WriteSprIniText(ini, section, QStringLiteral("SecondField"), second_->Name);
  if (FHaveOwnFields)
    Internal::ObjRefUImpl::writeOwnField(second_, section + QStringLiteral("OwnSecondField"), ini);
}

// The base call must come first because it reads FHaveOwnFields, which selects how the second
// operand is read below.
void TCondition::LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner)
{
  TConditioned::LoadFromIni(section, ini, owner);
  Number = ini.ReadInteger(section, QStringLiteral("Number"), 0);
  Value = Internal::ObjRefUImpl::variantOf(ReadSprIniText(ini, section, QStringLiteral("Value")));
  if (FHaveOwnFields) {
    ownSecond_ = Internal::ObjRefUImpl::readOwnField(section + QStringLiteral("OwnSecondField"), ini);
    second_ = ownSecond_.get();
    OwnSecondField = second_ != nullptr;
  } else {
    SetSecondField(owner.Fields.FindByFieldName(ReadSprIniText(ini, section, QStringLiteral("SecondField"))));
  }
}

void TParams::SaveToIni(const QString& section, TQorIniFile& ini) const
{
  TConditioned::SaveToIni(section, ini);
  WriteSprIniText(ini, section, QStringLiteral("UserName"), UserName);
}

void TParams::LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner)
{
  TConditioned::LoadFromIni(section, ini, owner);
  UserName = ReadSprIniText(ini, section, QStringLiteral("UserName"));
}

void TOrderBy::SaveToIni(const QString& section, TQorIniFile& ini) const
{
  TDescription::SaveToIni(section, ini);
  ini.WriteInteger(section, QStringLiteral("OrderDestination"), Ascending ? 1 : 0);
}

void TOrderBy::LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner)
{
  TDescription::LoadFromIni(section, ini, owner);
  // Only 0 means descending. A missing key counts as ascending, like a NULL in the table's "N"
  // column.
  Ascending = ini.ReadInteger(section, QStringLiteral("OrderDestination"), 1) != 0;
}

void TMiddleResults::SaveToIni(const QString& section, TQorIniFile& ini) const
{
  TDescription::SaveToIni(section, ini);
  ini.WriteInteger(section, QStringLiteral("Pos"), FromPos);
  // ToPos is stored under the key "Count"; the loader reads it back from the same key.
  ini.WriteInteger(section, QStringLiteral("Count"), ToPos);
}

void TMiddleResults::LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner)
{
  TDescription::LoadFromIni(section, ini, owner);
  FromPos = ini.ReadInteger(section, QStringLiteral("Pos"), 0);
  ToPos = ini.ReadInteger(section, QStringLiteral("Count"), 0);
}

void TModeliedExcelField::SaveToIni(const QString& section, TQorIniFile& ini) const
{
  TDescription::SaveToIni(section, ini);
  WriteSprIniText(ini, section, QStringLiteral("ExcelPath"), ExcelPath);
  WriteSprIniText(ini, section, QStringLiteral("FieldValue"), Internal::ObjRefUImpl::textOfVariant(FieldValue));
}

void TModeliedExcelField::LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner)
{
  TDescription::LoadFromIni(section, ini, owner);
  ExcelPath = ReadSprIniText(ini, section, QStringLiteral("ExcelPath"));
  // An empty or blank text becomes a null FieldValue, so a mapping without a value stays without
  // one after saving and loading.
  FieldValue = Internal::ObjRefUImpl::variantOf(ReadSprIniText(ini, section, QStringLiteral("FieldValue")));
}

// The mappings are written and read by the description (numbered N+i).
void TModeliedExcel::SaveToIni(const QString& section, TQorIniFile& ini) const
{
  TDescription::SaveToIni(section, ini);
  WriteSprIniText(ini, section, QStringLiteral("FPath"), Path);
}

void TModeliedExcel::LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner)
{
  TDescription::LoadFromIni(section, ini, owner);
  Path = ReadSprIniText(ini, section, QStringLiteral("FPath"));
}

// ---- lists

TFieldRef* TFieldNavObjectList::FindByFieldName(const QString& name) const
{
  const QString upper = name.toUpper();
  for (const auto& f : items_)
    if (f->Name.toUpper() == upper)
      return f.get();
  return nullptr;
}

// Moves the cursor only when the name is found; after false it still stands where it was.
bool TFieldNavObjectList::Locate(const QString& name)
{
  const QString upper = name.toUpper();
  for (int i = 0; i < Count(); ++i)
    if (At(i)->Name.toUpper() == upper) {
      cursor_ = i;
      return true;
    }
  return false;
}

// Returns a new table owned by the caller and not yet opened, or null when there are no fields.
std::unique_ptr<TDoublememTable> TFieldNavObjectList::CreateResultTable() const
{
  if (items_.empty())
    return nullptr;
  auto table = std::make_unique<TDoublememTable>();
  // The hidden row key must stay the first column: ApplyFixedTable reads field(0) to recognize the
  // totals row.
  table->addField(QStringLiteral("RecID"), FieldType::AutoInc)->visible = false;
  for (const auto& f : items_)
    f->CreateField(*table);
  return table;
}

void TFieldNavObjectList::SaveToIni(int number, TQorIniFile& ini) const
{
  ini.WriteInteger(QStringLiteral("TFieldNavObjectList%1").arg(number), QStringLiteral("Count"), Count());
  // Field sections are numbered from 0 whatever the report number, unlike the other lists, whose
  // items start at that number.
  for (int i = 0; i < Count(); ++i)
    At(i)->SaveToIni(QStringLiteral("TFieldRef%1").arg(i), ini);
}

void TFieldNavObjectList::LoadFromIni(int number, const TQorIniFile& ini)
{
  const int count = ReadSprIniCount(ini, QStringLiteral("TFieldNavObjectList%1").arg(number), QStringLiteral("Count"),
                                    Count(), int(ini.Sections().size()));
  for (int i = 0; i < count; ++i) {
    auto f = std::make_unique<TFieldRef>();
    f->LoadFromIni(QStringLiteral("TFieldRef%1").arg(i), ini);
    Add(std::move(f));
  }
}

TSprTables* TSprTablesNavObjectList::FindByFieldName(const QString& name) const
{
  const QString upper = name.toUpper();
  for (const auto& f : items_)
    if (f->Name.toUpper() == upper)
      return f.get();
  return nullptr;
}

// ---- Tunes

int TSprTunes::lineOf(const QString& name) const
{
  for (int i = 0; i < Tunes.size(); ++i) {
    const QString& line = Tunes.at(i);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (QStringView(line).left(eq < 0 ? line.size() : eq).compare(name, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

// Takes everything after the first "=", so "A=b=c" gives "b=c". A missing name and an empty value
// both read as empty; HasValue tells them apart.
QString TSprTunes::GetValue(const QString& name) const
{
  const int i = lineOf(name);
  return i < 0 ? QString() : Tunes.at(i).section(QLatin1Char('='), 1);
}

// A null value deletes the line. Otherwise an existing line is replaced in its place, so the order
// of the settings holds, and a new one goes to the end with its name in capitals.
void TSprTunes::SetValue(const QString& name, const QVariant& value)
{
  const int i = lineOf(name);
  if (value.isNull() || !value.isValid()) {
    if (i >= 0)
      Tunes.removeAt(i);
    return;
  }
  const QString line = name.toUpper() + QLatin1Char('=') + value.toString();
  if (i >= 0)
    Tunes[i] = line;
  else
    Tunes << line;
}

bool TSprTunes::HasValue(const QString& name) const { return lineOf(name) >= 0; }

// Text that is missing or is no whole number gives 0, so "1.5" reads as 0.
int TSprTunes::GetInt(const QString& name) const
{
  bool ok = false;
  const int v = GetValue(name).trimmed().toInt(&ok);
  return ok ? v : 0;
}

// Only the low byte counts: 1 and -1 are true, but 256 is false because 256 & 0xFF is 0.
bool TSprTunes::GetBool(const QString& name) const { return (GetInt(name) & 0xFF) != 0; }

// The number is read by the default locale, so the accepted decimal sign depends on it; unreadable
// text gives 0.
double TSprTunes::GetFloat(const QString& name) const
{
  bool ok = false;
  const double v = QLocale().toDouble(GetValue(name).trimmed(), &ok);
  return ok ? v : 0;
}

void TSprTunes::LoadFromDataSet(const QSqlRecord& spr)
{
  using namespace Internal::ObjRefUImpl;
  // The "Tools" lines have to come first, since the columns below override them: with "FIX=1" in
  // the text, a Fix column of 0 turns the line into "FIX=0", and a NULL one removes it.
  Tunes = linesOf(textOf(spr, "Tools"));
  static const std::pair<const char*, const char*> columns[] = {{"Fix", "FIX"}, {"Fonts", "FONTS"}, {"Or", "OR"},
                                                                {"Pap", "PAP"}, {"T", "T"},         {"B", "B"},
                                                                {"L", "L"},     {"R", "R"},         {"directSp", "DIRECTSP"}};
  for (const auto& [column, key] : columns) {
    const QVariant v = spr.value(QLatin1String(column));
    SetValue(QLatin1String(key), v.isNull() ? QVariant() : QVariant(v.toString()));
  }
  SQL = linesOf(textOf(spr, "Q"));
  TopText = linesOf(textOf(spr, "H"));
  BottomText = linesOf(textOf(spr, "F"));
  BlancStr = linesOf(textOf(spr, "BlancStr"));
  BlancStrPage = linesOf(textOf(spr, "BlancStrPage"));
}

// ---- TSprDescription

TSprDescription::TSprDescription() = default;
TSprDescription::~TSprDescription() = default;

// Frees the former table, so pointers to it or its fields become invalid. With no fields the
// result is null, which callers must allow for.
void TSprDescription::RebuildResultTable()
{
  result_ = Fields.CreateResultTable();
  if (result_)
    result_->open();
}

// Compares absolute values because summed fields carry a negative Tag: key 7 finds a field tagged
// -7. Returns the first match in the chosen list, or null; the object stays owned by the list.
TFieldRef* TSprDescription::FindByTag(int key, bool inTableColumns) const
{
  const int wanted = std::abs(key);
  if (inTableColumns) {
    for (int i = 0; i < TableColumns.Count(); ++i)
      if (std::abs(TableColumns.At(i)->Tag) == wanted)
        return TableColumns.At(i);
    return nullptr;
  }
  for (int i = 0; i < Fields.Count(); ++i)
    if (std::abs(Fields.At(i)->Tag) == wanted)
      return Fields.At(i);
  return nullptr;
}

// Fills an empty description; the lists are not cleared, so a second load would add everything
// again. When the report has no "spr" row, the name and settings are skipped and the other tables
// are still read.
void TSprDescription::LoadFromTables(const QSqlDatabase& db, int key)
{
  using namespace Internal::ObjRefUImpl;
  Number = key;
  const std::vector<QSqlRecord> spr = rowsOf(db, "spr", key);
  if (!spr.empty())
    Name = textOf(spr.front(), "Name");

  for (const QSqlRecord& row : rowsOf(db, "sprf", key, "sprf")) {
    auto f = std::make_unique<TFieldRef>();
    // The key goes in before LoadFromDataSet, which turns it negative for a summed field; set
    // afterwards, the mark would be lost.
    f->Tag = intOf(row, "Sprf");
    f->LoadFromDataSet(row);
    Fields.Add(std::move(f));
  }
  RebuildResultTable();

  // Columns come after the fields they are based on and before the Excel mappings, orderings and
  // middle results, which may point at a column by key.
  for (const QSqlRecord& row : rowsOf(db, "sprgf", key, "sprgf")) {
    auto column = std::make_unique<TSprTables>();
    column->LoadFromDataSet(row, FindByTag(intOf(row, "Sprf"), false));
    column->Tag = intOf(row, "Sprgf");
    TableColumns.Add(std::move(column));
  }

  if (!spr.empty()) {
    const QSqlRecord& r = spr.front();
    Tunes.LoadFromDataSet(r);
    setFieldByRule(Tunes.Excel, *this, intOf(r, "ft"), intOf(r, "ExlKeyField"));
    // setFieldByRule sets Tag only for a column, so it is set here to hold the key in both cases.
    Tunes.Excel.Tag = intOf(r, "ExlKeyField");
    Tunes.Excel.Path = textOf(r, "ExcelFile");
    for (const QSqlRecord& row : rowsOf(db, "sprxls", key)) {
      auto mapping = std::make_unique<TModeliedExcelField>();
      setFieldByRule(*mapping, *this, intOf(row, "F"), intOf(row, "SprFl"));
      // NULL is kept apart from an empty string: a NULL column gives a null variant, an empty one
      // a valid variant with empty text.
      mapping->FieldValue = row.value(QStringLiteral("KeyValue")).isNull() ? QVariant() : QVariant(textOf(row, "KeyValue"));
      mapping->ExcelPath = textOf(row, "PaceInExcel");
      Tunes.Excel.Fields.Add(std::move(mapping));
    }
  }

  for (const QSqlRecord& row : rowsOf(db, "spru", key, "Spru")) {
    auto c = std::make_unique<TCondition>();
    c->SetField(FindByTag(intOf(row, "Sprf"), false));
    c->SetSecondField(FindByTag(intOf(row, "Sprf1"), false));
    c->Number = intOf(row, "Np");
    c->Operator = operatorOf(intOf(row, "Usl"));
    // The same distinction as for the mappings: a null Value stands for NULL in the row, not for
    // empty text.
    c->Value = row.value(QStringLiteral("Niz")).isNull() ? QVariant() : QVariant(textOf(row, "Niz"));
    Conditions.Add(std::move(c));
  }
  for (const QSqlRecord& row : rowsOf(db, "sprg", key)) {
    auto g = std::make_unique<TGroupBy>();
    g->SetField(FindByTag(intOf(row, "Sprf"), false));
    GroupBy.Add(std::move(g));
  }
  for (const QSqlRecord& row : rowsOf(db, "sprp", key)) {
    auto p = std::make_unique<TParams>();
    p->SetField(FindByTag(intOf(row, "Sprf"), false));
    p->Operator = operatorOf(intOf(row, "Usl"));
    p->UserName = textOf(row, "UserName");
    Params.Add(std::move(p));
  }
  // NULL and 2 mean ascending; other numbers, such as 1, mean descending.
  const auto ascending = [](const QSqlRecord& row) {
    const QVariant n = row.value(QStringLiteral("N"));
    return n.isNull() || n.toInt() == 2;
  };
  for (const QSqlRecord& row : rowsOf(db, "spro", key)) {
    auto o = std::make_unique<TOrderBy>();
    o->SetField(FindByTag(intOf(row, "Sprf"), false));
    o->Ascending = ascending(row);
    OrderBy.Add(std::move(o));
  }
  // These entries join the same OrderBy list after those from "spro", so orderings by plain fields
  // come first. Unlike them, they may point at a table column.
  for (const QSqlRecord& row : rowsOf(db, "sprgo", key)) {
    auto o = std::make_unique<TOrderBy>();
    setFieldByRule(*o, *this, intOf(row, "F"), intOf(row, "Sprgf"));
    o->Ascending = ascending(row);
    OrderBy.Add(std::move(o));
  }
  for (const QSqlRecord& row : rowsOf(db, "sprgro", key)) {
    auto m = std::make_unique<TMiddleResults>();
    setFieldByRule(*m, *this, intOf(row, "F"), intOf(row, "Sprgf"));
    m->FromPos = intOf(row, "FromPos");
    m->ToPos = intOf(row, "ToPos");
    MiddleResults.Add(std::move(m));
  }
}

// Adds a slash only if the folder lacks a closing separator. An empty folder gives a bare relative
// name, for example "Spravka12.ini".
QString TSprDescription::IniFileName(int number)
{
  QString folder = CallContext().DefinitionsFolder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
    folder += QLatin1Char('/');
  return folder + QStringLiteral("Spravka%1.ini").arg(number);
}

// Writes into the given ini, which the caller then has to save, or opens the report's own file and
// saves it at the end. The number n names the sections, while Number is stored separately as a
// value.
void TSprDescription::SaveToIni(int n, TQorIniFile* given)
{
  using namespace Internal::ObjRefUImpl;
  std::unique_ptr<TQorIniFile> file;
  if (!given)
    file = std::make_unique<TQorIniFile>(IniFileName(n));
  TQorIniFile& ini = given ? *given : *file;

  ini.WriteInteger(QStringLiteral("SprNumber"), QStringLiteral("Number"), n);
  const QString head = QStringLiteral("TSprDescription%1").arg(n);
  WriteSprIniText(ini, head, QStringLiteral("Name"), Name);
  ini.WriteInteger(head, QStringLiteral("Nomer"), Number);
  ini.WriteBool(head, QStringLiteral("HaveSum"), HasTotals);
  Fields.SaveToIni(n, ini);
  // Numbers the items from n, as loadList expects: with n = 12 the second condition goes to
  // "TCondition13".
  const auto save = [&](const auto& list, const char* listName, const char* itemName) {
    ini.WriteInteger(QLatin1String(listName) + QString::number(n), QStringLiteral("Count"), list.Count());
    for (int i = 0; i < list.Count(); ++i)
      list.At(i)->SaveToIni(QLatin1String(itemName) + QString::number(n + i), ini);
  };
  save(Conditions, "TConditionsNavObjectList", "TCondition");
  save(GroupBy, "TGroupByNavObjectList", "TGroupBy");
  save(TableColumns, "TSprTablesNavObjectList", "TSprTables");
  save(Params, "TParamsNavObjectList", "TParams");
  save(OrderBy, "TOrderByNavObjectList", "TOrderBy");
  save(MiddleResults, "TMiddleResultsNavObjectList", "TMiddleResults");

  Tunes.Excel.SaveToIni(QStringLiteral("TModeliedExcel%1").arg(n), ini);
  ini.WriteInteger(QStringLiteral("TModeliedExcel%1FieldList").arg(n), QStringLiteral("Count"), Tunes.Excel.Fields.Count());
  for (int i = 0; i < Tunes.Excel.Fields.Count(); ++i)
    Tunes.Excel.Fields.At(i)->SaveToIni(QStringLiteral("TModeliedExcelField%1").arg(n + i), ini);
  WriteStringsToIni(Tunes.Tunes, QStringLiteral("Tunes%1").arg(n), ini);
  WriteStringsToIni(Tunes.SQL, QStringLiteral("Tunes-SQL%1").arg(n), ini);
  WriteStringsToIni(Tunes.TopText, QStringLiteral("Tunes-TopText%1").arg(n), ini);
  WriteStringsToIni(Tunes.BottomText, QStringLiteral("Tunes-BottomText%1").arg(n), ini);
  WriteStringsToIni(Tunes.BlancStr, QStringLiteral("Tunes-BlancStr%1").arg(n), ini);
  WriteStringsToIni(Tunes.BlancStrPage, QStringLiteral("Tunes-BlancStrPage%1").arg(n), ini);
  FixedTable.SaveToIni(n, ini);
  if (file)
    writeFile(ini);
}

// Counterpart of SaveToIni, meant for an empty description, since the lists are added to and not
// cleared. The given ini is only read.
void TSprDescription::LoadFromIni(int n, const TQorIniFile* given)
{
  std::unique_ptr<TQorIniFile> file;
  if (!given)
    file = std::make_unique<TQorIniFile>(IniFileName(n));
  const TQorIniFile& ini = given ? *given : *file;

  const QString head = QStringLiteral("TSprDescription%1").arg(n);
  Name = ReadSprIniText(ini, head, QStringLiteral("Name"));
  Number = ini.ReadInteger(head, QStringLiteral("Nomer"), 0);
  HasTotals = ini.ReadBool(head, QStringLiteral("HaveSum"), false);
  Fields.LoadFromIni(n, ini);
  // Needs the fields just loaded, and must be called again after changes to them, as the table
  // does not follow the list.
  RebuildResultTable();

  Internal::ObjRefUImpl::loadList(Conditions, "TConditionsNavObjectList", "TCondition", n, ini, *this);
  Internal::ObjRefUImpl::loadList(GroupBy, "TGroupByNavObjectList", "TGroupBy", n, ini, *this);
  // Columns are resolved against Fields rather than the whole description, so they do not go
  // through loadList. They must be in place before the orderings, middle results and Excel parts,
  // whose lookup by Tag searches TableColumns.
  const int columns = ReadSprIniCount(ini, QStringLiteral("TSprTablesNavObjectList%1").arg(n), QStringLiteral("Count"),
                                      TableColumns.Count(), int(ini.Sections().size()));
  for (int i = 0; i < columns; ++i) {
    auto column = std::make_unique<TSprTables>();
    column->LoadFromIni(QStringLiteral("TSprTables%1").arg(n + i), ini, Fields);
    TableColumns.Add(std::move(column));
  }
  Internal::ObjRefUImpl::loadList(Params, "TParamsNavObjectList", "TParams", n, ini, *this);
  Internal::ObjRefUImpl::loadList(OrderBy, "TOrderByNavObjectList", "TOrderBy", n, ini, *this);
  Internal::ObjRefUImpl::loadList(MiddleResults, "TMiddleResultsNavObjectList", "TMiddleResults", n, ini, *this);

  Tunes.Excel.LoadFromIni(QStringLiteral("TModeliedExcel%1").arg(n), ini, *this);
  const int mappings = ReadSprIniCount(ini, QStringLiteral("TModeliedExcel%1FieldList").arg(n), QStringLiteral("Count"), 0,
                                       int(ini.Sections().size()));
  for (int i = 0; i < mappings; ++i) {
    auto mapping = std::make_unique<TModeliedExcelField>();
    mapping->LoadFromIni(QStringLiteral("TModeliedExcelField%1").arg(n + i), ini, *this);
    Tunes.Excel.Fields.Add(std::move(mapping));
  }
  ReadStringsFromIni(Tunes.Tunes, QStringLiteral("Tunes%1").arg(n), ini);
  ReadStringsFromIni(Tunes.SQL, QStringLiteral("Tunes-SQL%1").arg(n), ini);
  ReadStringsFromIni(Tunes.TopText, QStringLiteral("Tunes-TopText%1").arg(n), ini);
  ReadStringsFromIni(Tunes.BottomText, QStringLiteral("Tunes-BottomText%1").arg(n), ini);
  ReadStringsFromIni(Tunes.BlancStr, QStringLiteral("Tunes-BlancStr%1").arg(n), ini);
  ReadStringsFromIni(Tunes.BlancStrPage, QStringLiteral("Tunes-BlancStrPage%1").arg(n), ini);
  FixedTable.LoadFromIni(n, ini);
}

// Writes just the calculated objects. Without a given ini the report's file is emptied first, so
// the other parts of a definition saved there are dropped; a given ini keeps its other sections
// and is saved by the caller.
void TSprDescription::SaveFixedTable(int n, TQorIniFile* given)
{
  std::unique_ptr<TQorIniFile> file;
  if (!given) {
    file = std::make_unique<TQorIniFile>(IniFileName(n));
    file->Clear(); // the file is made anew, written whole below
  }
  TQorIniFile& ini = given ? *given : *file;
  ini.WriteInteger(QStringLiteral("SprNumber"), QStringLiteral("Number"), n);
  FixedTable.SaveToIni(n, ini);
  if (file)
    Internal::ObjRefUImpl::writeFile(ini);
}

void TSprDescription::LoadFixedTable(int n, const TQorIniFile* given)
{
  std::unique_ptr<TQorIniFile> file;
  if (!given)
    file = std::make_unique<TQorIniFile>(IniFileName(n));
  FixedTable.LoadFromIni(n, given ? *given : *file);
}

// Replaces the result table with the one built from the calculated objects. Nothing happens when
// the fixed table is inactive, and the old result stays when BuildResult returns null.
void TSprDescription::ApplyFixedTable()
{
  if (!FixedTable.Active)
    return;
  // The objects aggregate the report's rows: a totals row appended before
  // this step is filtered out of their walks while the table is built.
  TDoublememTable* rows = result_.get();
  std::optional<qint64> totalsKey;
  // A totals row is looked for only in an open table with columns and a bookmark that is still
  // valid; otherwise totalsKey stays empty and the filter is left untouched.
  if (rows && rows->active() && rows->fieldCount() > 0 && !rows->TotalsRow().isNull() &&
      rows->bookmarkValid(rows->TotalsRow())) {
    // Reading the totals row's key means moving onto it, so the current position is noted first
    // and restored afterwards.
    const Bookmark here = rows->bookmark();
    if (rows->gotoBookmark(rows->TotalsRow()))
      totalsKey = rows->field(0)->asLargeInt();
    if (!here.isNull())
      rows->gotoBookmark(here);
  }
  // Puts the event handlers and the Filtered state back when the scope ends, also when BuildResult
  // throws. A null rows pointer makes it do nothing.
  struct DataRowsOnly {
    TDoublememTable* rows;
    DataSetEvents events;
    bool filtered = false;
    ~DataRowsOnly()
    {
      if (!rows)
        return;
      // Filtering is switched off before the handlers are exchanged and then returned to its old
      // state, so the rows are judged by the restored handler and not by the temporary one.
      rows->setFiltered(false);
      rows->events = events;
      rows->setFiltered(filtered);
    }
  };
  std::unique_ptr<TDoublememTable> built;
  {
    DataRowsOnly only{totalsKey ? rows : nullptr, rows ? rows->events : DataSetEvents(), rows && rows->filtered()};
    if (totalsKey) {
      // The temporary filter rejects the row with the totals key and passes the rest to the
      // earlier handler, if there was one. That handler is captured as a copy, because the event
      // it came from is overwritten here.
      rows->events.onFilterRecord = [key = *totalsKey, previous = only.events.onFilterRecord](DataSet& ds) {
        return ds.field(0)->asLargeInt() != key && (!previous || previous(ds));
      };
      // Switching off and on again makes the table apply the new handler even if it was already
      // filtered.
      rows->setFiltered(false);
      rows->setFiltered(true);
    }
    built = FixedTable.BuildResult(rows);
  }
  // Has to come after the inner scope: this assignment frees the old table, and the guard's
  // destructor still uses it.
  if (built)
    result_ = std::move(built);
}

// ---- TSprDescriptionList

void TSprDescriptionList::LoadGroup(const QSqlDatabase& db, int group)
{
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(QStringLiteral("SELECT \"Spr\" FROM \"spr\" WHERE \"N\" = :group")))
    throw SqlFailure(q.lastError(), QStringLiteral("Грешка при работа с базата данни."));
  q.bindValue(QStringLiteral(":group"), group);
  if (!q.exec())
    throw SqlFailure(q.lastError(), QStringLiteral("Грешка при работа с базата данни."));
  // The keys are collected first so that this query is read to its end before LoadFromTables runs
  // its own on the same connection.
  std::vector<int> keys;
  while (q.next())
    keys.push_back(q.value(0).toInt());
  for (int key : keys) {
    auto d = std::make_unique<TSprDescription>();
    d->LoadFromTables(db, key);
    Add(std::move(d));
  }
}

// Sets the cursor to the first report with this number. If there is none it raises an error and
// the cursor keeps its place.
void TSprDescriptionList::FindByNumber(int number)
{
  for (int i = 0; i < Count(); ++i)
    if (At(i)->Number == number) {
      cursor_ = i;
      return;
    }
  throw EQorException(QStringLiteral("Справка номер \"%1\" не е открита!").arg(number));
}
