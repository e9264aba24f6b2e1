/*
 * Rewrites the codes of a print description as quoted captions a person can read, supplies the
 * variable menu, and gathers the values a description defines into a memory data set. The
 * translation is a chain of plain replacements on one string, so specific codes must go before the
 * general prefixes they contain. The kFixed table serves translation, menu and name lookup, joined
 * by tag. The GetWPForBlank functions stand apart and take a call's text to pieces or build it.
 */
#include "DescriptionCodes.h"

#include "DesignerContext.h"
#include "GlobalDBU.h"
#include "MemDataSet.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"

namespace Internal::DescriptionCodesImpl {

const QChar kQuote = u'"';

QString quoted(const QString& text) { return kQuote + text + kQuote; }

// The tag links a menu item to its variable name; tags 11, 13 and 16 are used by menu items that
// have no fixed name and so no row here.
struct VariableCode {
  const char16_t* name;
  const char16_t* caption;
  int tag;
};

// The variables with a fixed name, in the submenu's order.
const VariableCode kFixed[] = {
    {u"GlobalCurrPage", u"Глобална текуща страница", 1},
    {u"PageCount", u"Брой страници", 2},
    {u"CurrPage", u"Текуща страница", 3},
    {u"PageCount/2", u"Брой страници / 2", 4},
    {u"SystemData", u"Системна дата", 5},
    {u"SystemTime", u"Системно време", 6},
    {u"CopyNumber", u"Копие номер", 7},
    {u"CopiesCount", u"Брой копия", 8},
    {u"BlankNumber", u"Бланка номер", 9},
    {u"BlankCount", u"Брой бланки", 10},
    {u"ExeFolder", u"Папка на Velmira(i)", 12},
    {u"OperatorID", u"Оператор ID", 14},
    {u"PacketID", u"Пакет ID", 15},
};

// With prefix F and a field Total labelled Sum, F.Total.F becomes "Sum", and FN.Total.FN becomes
// the same followed by (Име). The closing part keeps Total from matching inside a longer field
// name.
void replaceFieldCodes(QString& text, DataSet* dataSet, const QString& prefix)
{
  if (!dataSet)
    return;
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const Field* f = dataSet->field(i);
    text.replace(prefix + u'.' + f->fieldName() + u'.' + prefix, quoted(f->displayLabel()));
  }
  const QString namePrefix = prefix + u'N';
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const Field* f = dataSet->field(i);
    text.replace(namePrefix + u'.' + f->fieldName() + u'.' + namePrefix,
                 quoted(f->displayLabel()) + QStringLiteral("(Име)"));
  }
}

void replaceNomenclatureVariables(TDesignerContext& designer, QString& text)
{
  const QString code = QStringLiteral("V.VelmiraVar");
  const QString opening = kQuote + QStringLiteral("Номенклатура променливи (");
  if (designer.HaveConnection() && text.contains(code, Qt::CaseInsensitive)) {
    // Descending order puts longer numbers first. If ID 1 came before ID 12, the code
    // V.VelmiraVar12 would turn into the name of variable 1 followed by a stray 2.
    std::unique_ptr<SqlDataSet> rows =
        CreatePackAdoDataSetByCommand(QStringLiteral("SELECT ID, Name FROM Zorv_Variables ORDER BY ID DESC"));
    for (rows->first(); !rows->eof(); rows->next()) {
      // Leaves the bracket and the quote open; the caller's later replacement of .V closes them.
      text.replace(code + QString::number(rows->fieldByName(QStringLiteral("ID"))->asLargeInt()),
                   opening + rows->fieldByName(QStringLiteral("Name"))->asString());
    }
  }
  // A code whose ID has no row reads with its number.
  text.replace(code, opening);
}

void replaceFontCommands(QString& text)
{
  const QString open = QStringLiteral("{C.");
  const QString close = QStringLiteral(".C}");
  // Each pass replaces all identical copies of one command, and the new text holds no opening
  // mark, so the loop ends. A command without its closing mark stops it and stays as it is.
  for (;;) {
    const qsizetype begin = text.indexOf(open);
    if (begin < 0)
      return;
    const qsizetype end = text.indexOf(close, begin + open.size());
    if (end < 0)
      return;
    text.replace(text.mid(begin, end + close.size() - begin), quoted(QStringLiteral("Промяна на шрифт")));
  }
}

void replaceFontSwitches(QString& text)
{
  struct Switch {
    const char16_t* attribute;
    const char16_t* on;
    const char16_t* off;
  };
  static const Switch kSwitches[] = {
      {u"Bold", u"Начало на удебелен текст", u"Край на удебелен текст"},
      {u"Italic", u"Начало на наклонен текст", u"Край на наклонен текст"},
      {u"Underline", u"Начало на подчертан текст", u"Край на подчертан текст"},
  };
  for (const Switch& s : kSwitches) {
    const QString attribute = QString::fromUtf16(s.attribute);
    text.replace(QStringLiteral("C.%1=\"True\".C").arg(attribute), quoted(QString::fromUtf16(s.on)));
    text.replace(QStringLiteral("C.%1=\"False\".C").arg(attribute), quoted(QString::fromUtf16(s.off)));
  }
}

void collect(const QorXmlNode* parent, DataSet& list)
{
  for (const QorXmlNode* node : parent->childElements()) {
    if (node->name() == QLatin1String("NewValue")) {
      const QString text = node->text().trimmed();
      // Splits at the first equals sign, so "a=b=c" gives the name a and the expression b=c. Text
      // without one is stored under the empty name.
      const qsizetype eq = text.indexOf(u'=');
      const QString name = eq < 0 ? QString() : text.left(eq);
      const QString expression = eq < 0 ? text : text.mid(eq + 1);
      // One record per name: a later definition overwrites the earlier one, also when it comes
      // from a nested description, since the recursion fills the same list.
      if (list.locate(QStringLiteral("PName"), name))
        list.edit();
      else {
        list.append();
        list.fieldByName(QStringLiteral("PName"))->setAsString(name);
      }
      list.fieldByName(QStringLiteral("PValue"))->setAsString(expression);
      list.post();
    } else if (node->name() == QLatin1String("DetailBlank")) {
      if (const QorXmlNode* print = node->firstChildElement(QStringLiteral("Print")))
        collect(print, list);
    }
  }
}

} // namespace Internal::DescriptionCodesImpl

QString TranslateDescriptionCodes(TDesignerContext& designer, const QString& text)
{
  using namespace Internal::DescriptionCodesImpl;
  QString result = text;
  replaceFieldCodes(result, designer.MasterDataSet(), QStringLiteral("F"));
  replaceFieldCodes(result, designer.ParamsDataSet(), QStringLiteral("P"));
  // These codes include their closing .V, so V.PageCount.V does not touch V.PageCount/2.V. They
  // must be replaced before the general V. and .V below, which would break them up.
  for (const VariableCode& v : kFixed) {
    result.replace(QStringLiteral("V.") + QString::fromUtf16(v.name) + QStringLiteral(".V"),
                   quoted(QString::fromUtf16(v.caption)));
  }
  result.replace(QStringLiteral("V.SysVar"), kQuote + QStringLiteral("Системна променлива ("));
  replaceNomenclatureVariables(designer, result);
  // What still starts with V. is taken as a user variable: V.Total.V becomes "Потребителска
  // променлива (Total)". The next replacement supplies the ending for system and nomenclature
  // variables too.
  result.replace(QStringLiteral("V."), kQuote + QStringLiteral("Потребителска променлива ("));
  result.replace(QStringLiteral(".V"), QStringLiteral(")") + kQuote);
  // Commands in braces go first; otherwise replaceFontSwitches would translate the inside of a
  // command and leave its braces standing.
  replaceFontCommands(result);
  replaceFontSwitches(result);
  return result;
}

QList<TVariableMenuItem> VariableMenuItems(bool haveConnection)
{
  using namespace Internal::DescriptionCodesImpl;
  QList<TVariableMenuItem> items;
  const auto fixed = [&](int tag) {
    for (const VariableCode& v : kFixed) {
      if (v.tag == tag)
        items.append({QString::fromUtf16(v.caption), tag, QString::fromUtf16(v.name)});
    }
  };
  // A default-constructed item stands for a separator.
  const auto separator = [&] { items.append(TVariableMenuItem()); };
  for (int tag : {1, 2, 3, 4})
    fixed(tag);
  separator();
  fixed(5);
  fixed(6);
  separator();
  fixed(7);
  fixed(8);
  separator();
  fixed(9);
  fixed(10);
  separator();
  fixed(12);
  separator();
  fixed(14);
  fixed(15);
  separator();
  items.append({QStringLiteral("Потребителски променливи"), 11, QString()});
  items.append({QStringLiteral("Системни променливи"), 13, QString()});
  if (haveConnection)
    items.append({QStringLiteral("Номенклатура Променливи"), 16, QString()});
  return items;
}

// Empty for a tag without a row in kFixed, such as 11, 13 or 16.
QString FixedVariableName(int tag)
{
  for (const auto& v : Internal::DescriptionCodesImpl::kFixed) {
    if (v.tag == tag)
      return QString::fromUtf16(v.name);
  }
  return QString();
}

bool ParseGetWPForBlankCall(const QString& text, QString& workPlace, QString& dateArg, QString& numberArg)
{
  const QString head = QStringLiteral("GetWPForBlank('");
  QString s = text.trimmed();
  // The output arguments are untouched when the text is not such a call.
  if (s.size() < head.size() || !s.startsWith(head, Qt::CaseInsensitive))
    return false;
  s.remove(0, head.size());
  // The part before the first separator; what follows the separator and
  // extra characters stays. A missing separator gives the whole rest.
  const auto before = [&s](const QString& separator) {
    const qsizetype at = s.indexOf(separator);
    return at < 0 ? s : s.left(at);
  };
  const auto cutThrough = [&s](const QString& separator, int extra) {
    const qsizetype at = s.indexOf(separator);
    // A missing separator removes nothing, so the next part is read from the same rest.
    s.remove(0, at < 0 ? 0 : at + separator.size() + extra);
  };
  // For GetWPForBlank('5','Date','DocDayNo') the rest is 5','Date','DocDayNo'), which gives 5.
  // Cutting through ,' leaves Date','DocDayNo'), which gives Date; the second cut takes one
  // character more, the opening quote, and leaves DocDayNo').
  workPlace = before(QStringLiteral("',"));
  cutThrough(QStringLiteral(",'"), 0);
  dateArg = before(QStringLiteral("',"));
  cutThrough(QStringLiteral("',"), 1);
  numberArg = before(QStringLiteral("')"));
  return true;
}

// ParseGetWPForBlankCall reads this form back into its three parts.
QString BuildGetWPForBlankCall(int workPlaceID)
{
  return QStringLiteral("GetWPForBlank('") + QString::number(workPlaceID) + QStringLiteral("','Date','DocDayNo')");
}

void CollectUserVariables(TDesignerContext& designer)
{
  MemDataSet* list = designer.MemChoiceField();
  if (!list)
    return;
  // The list is prepared before the description is parsed, since collect relies on its PName and
  // PValue fields; a description that does not parse adds no records.
  list->close();
  PrepareMemChoiceField(*list);
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(designer.DescriptionText());
  if (!root)
    return;
  Internal::DescriptionCodesImpl::collect(root.get(), *list);
}
