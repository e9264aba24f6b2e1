/*
 * Keeps the fixed knowledge about import definitions: the kinds and their texts, the look-up
 * lists, the checks and the form that shows the imported data. The position of a text in the kind
 * list is its number, and that number links the Tip column, the look-up list, the import run and
 * the form table. The lists are defined in the constructor of ImportLists and hold rows only after
 * open(). The form table is shared by the whole program and can be changed while it runs.
 */
#include "ImportDefinitions.h"

#include "Declr12015DataForm.h"
#include "Declr3DataForm.h"
#include "Declr6DataForm.h"
#include "IntraStatForms.h"
#include "RegDogDataForm.h"
#include "ImportRun.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace Internal::ImportDefinitionsImpl {

void defineList(MemDataSet& list, const QString& name)
{
  list.name = name;
  list.addField(QStringLiteral("Tip"), FieldType::Integer);
  list.addField(QStringLiteral("Text"), FieldType::String, 60);
}

void fillList(MemDataSet& list, const QStringList& texts)
{
  // The table is emptied before filling, so a second open() does not double the rows.
  list.open();
  list.emptyTable();
  for (int i = 0; i < texts.size(); ++i) {
    list.append();
    // Numbers start at 1 while the list index starts at 0: the first text, index 0, gets Tip 1.
    // Stored definitions hold these numbers, so a new text may only be added at the end.
    list.field(0)->setAsInteger(i + 1);
    list.field(1)->setAsString(texts.at(i));
    list.post();
  }
  list.first();
}

// The table is returned by reference, so SetImportDataForm changes the same map that the other
// functions read. Kinds 1, 10, 12 and 13 have no entry at the start. Both forms of an Intrastat
// direction, tabulated and fixed, share one window, as do the two contract kinds 3 and 4.
QMap<int, std::function<void()>>& dataForms()
{
  static QMap<int, std::function<void()>> forms = {{2, [] { ShowDeclr6Data(); }},
                                                    {3, [] { ShowRegDogData(); }},
                                                    {4, [] { ShowRegDogData(); }},
                                                    {5, [] { ShowDeclr3Data(); }},
                                                    {6, [] { ShowIntraStatRData(); }},
                                                    {7, [] { ShowIntraStatRData(); }},
                                                    {8, [] { ShowIntraStatSData(); }},
                                                    {9, [] { ShowIntraStatSData(); }},
                                                    {11, [] { ShowDeclr12015Data(); }}};
  return forms;
}

} // namespace Internal::ImportDefinitionsImpl

const QStringList& ImportKindTexts()
{
  static const QStringList texts = {
      QStringLiteral("Декларация 1 - до 2014"),
      QStringLiteral("Декларация 6"),
      QStringLiteral("Регистрация на договори"),
      QStringLiteral("Регистрация на договори от Tolven 97"),
      QStringLiteral("Декларация 3"),
      QStringLiteral("Интрастат \"Пристигания\" (табулиран)"),
      QStringLiteral("Интрастат \"Пристигания\" (фиксиран)"),
      QStringLiteral("Интрастат \"Изпращания\" (табулиран)"),
      QStringLiteral("Интрастат \"Изпращания\" (фиксиран)"),
      QStringLiteral("По наредбата за обезщетения - до 2014"),
      QStringLiteral("Декларация 1 - 2015"),
      QStringLiteral("По наредбата за обезщетения - 2015"),
      QStringLiteral("Справка по чл.73, ал.6 от ЗДДФЛ"),
  };
  return texts;
}

QString ImportKindText(int kind)
{
  // Kind 1 is index 0 and kind 13 is index 12; the range check comes first because at() must not
  // get an index outside the list.
  return kind >= 1 && kind <= ImportKindTexts().size() ? ImportKindTexts().at(kind - 1) : QString();
}

ImportLists::ImportLists()
{
  Internal::ImportDefinitionsImpl::defineList(memTip, QStringLiteral("memTip"));
  Internal::ImportDefinitionsImpl::defineList(memDosWin, QStringLiteral("memDosWin"));
}

void ImportLists::open()
{
  Internal::ImportDefinitionsImpl::fillList(memTip, ImportKindTexts());
  Internal::ImportDefinitionsImpl::fillList(memDosWin, {QStringLiteral("WINDOWS"), QStringLiteral("DOS")});
}

void ImportLists::close()
{
  memTip.close();
  memDosWin.close();
}

// The look-up fields point to the lists inside the given ImportLists, so that object must live as
// long as the data set uses them.
void DefineImportFields(DataSet& dataSet, ImportLists& lists)
{
  dataSet.addField(QStringLiteral("rowid"), FieldType::Integer)->visible = false;
  dataSet.addField(QStringLiteral("Name"), FieldType::String, 30)->setDisplayLabel(QStringLiteral("Наименование"));
  Field* file = dataSet.addField(QStringLiteral("FileName"), FieldType::String, 200);
  file->setDisplayLabel(QStringLiteral("Файл"));
  file->setDisplayWidth(50);
  dataSet.addField(QStringLiteral("DosWin"), FieldType::Integer)->visible = false;
  dataSet.addField(QStringLiteral("Tip"), FieldType::Integer)->visible = false;
  struct Lookup {
    const char* name;
    const char* key;
    MemDataSet* list;
    const char* label;
  };
  const Lookup lookups[] = {{"TipText", "Tip", &lists.memTip, "Тип импорт"},
                            {"DosWinText", "DosWin", &lists.memDosWin, "Формат на файла"}};
  for (const Lookup& l : lookups) {
    Field* f = dataSet.addField(QLatin1String(l.name), FieldType::String, 60, FieldKind::Lookup);
    f->setDisplayLabel(QString::fromUtf8(l.label));
    f->lookupDataSet = l.list;
    f->keyFields = QLatin1String(l.key);
    // Both lists call their key Tip, also the code-page list: a DosWin of 2 is looked up as Tip 2
    // in memDosWin and shows "DOS".
    f->lookupKeyFields = QStringLiteral("Tip");
    f->lookupResultField = QStringLiteral("Text");
  }
  dataSet.fieldByName(QStringLiteral("TipText"))->setDisplayWidth(40);
  dataSet.fieldByName(QStringLiteral("DosWinText"))->setDisplayWidth(12);
}

QString ImportDefinitionError(const DataSet& definition)
{
  // A null and an empty text both count as not filled in.
  const auto empty = [&definition](const char* field) {
    const Field* f = definition.fieldByName(QLatin1String(field));
    return f->isNull() || f->asString().isEmpty();
  };
  if (empty("Name")) {
    return QStringLiteral("Попълнете полето \"Наименование\"!");
  }
  if (empty("FileName")) {
    return QStringLiteral("Попълнете полето \"Файл\"!");
  }
  if (empty("Tip")) {
    return QStringLiteral("Попълнете полето \"Тип импорт\"!");
  }
  if (empty("DosWin")) {
    return QStringLiteral("Попълнете полето \"Формат на файла\"!");
  }
  return QString();
}

// The number counts from 1 in the order of kImportFileFilter, where the text filter is first and
// the XML filter second.
int ImportFileFilterIndex(int kind) { return kind == 13 ? 2 : 1; }

bool ImportDefinitionFile(const QVariant& kind, const QString& fileName, const QVariant& codePage)
{
  // A null kind becomes 0 and fails the range check, so RunImportKind sees only 1 to 13. A null
  // code page is passed on as 0.
  const int k = kind.isNull() ? 0 : kind.toInt();
  if (k < 1 || k > 13) {
    return false;
  }
  return RunImportKind(k, fileName, codePage.isNull() ? 0 : codePage.toInt());
}

void SetImportDataForm(int kind, std::function<void()> open)
{
  // An empty function removes the entry instead of storing it, since calling an empty
  // std::function throws. HasImportDataForm then also answers false.
  if (open) {
    Internal::ImportDefinitionsImpl::dataForms().insert(kind, std::move(open));
  } else {
    Internal::ImportDefinitionsImpl::dataForms().remove(kind);
  }
}

bool HasImportDataForm(int kind) { return Internal::ImportDefinitionsImpl::dataForms().contains(kind); }

void OpenImportDataForm(int kind)
{
  const auto& forms = Internal::ImportDefinitionsImpl::dataForms();
  // constFind leaves the map alone; operator[] would add an empty entry for an unknown kind.
  const auto it = forms.constFind(kind);
  if (it != forms.constEnd()) {
    it.value()();
  }
}
