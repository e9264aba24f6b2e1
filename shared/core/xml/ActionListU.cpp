/*
 * Turns one action element of an XML action list into a call of an application window or plug-in.
 * VelActionHandler maps an action number to its handler. A typical handler compares the element's
 * ActionID with its own number, reads its parameters through the small attribute readers at the
 * top and passes them to an Exp wrapper. A false result means the action was not carried out or
 * the wrapper reported failure, while malformed numbers and dates raise EConvertError. The
 * handlers keep no state between calls; ExecPluginProcedure is the one that may leave something
 * behind, a loaded library.
 */
#include "ActionListU.h"

#include "DataSetField.h"
#include "ExportFuncU.h"
#include "GlobalUClock.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalURegionalSettings.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <functional>

#include <limits>
#include <memory>

namespace Internal::ActionListUImpl {

QString dq(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The default stands in only for a null value. Anything else must be a whole number within the
// range of int once the blanks around it are trimmed: " 12 " gives 12, while "12.5", blank text or
// 3000000000 raises EConvertError, so a mistyped parameter is never quietly read as the default.
int intAttr(const QorXmlNode* node, const QString& name, int defaultValue)
{
  const QVariant v = GetValueByXML(node, name);
  if (v.isNull()) {
    return defaultValue;
  }
  const QString text = v.toString().trimmed();
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
  }
  return value;
}

// The empty default makes a missing attribute come back as empty text, so callers need no null
// test.
QString textAttr(const QorXmlNode* node, const QString& name)
{
  return GetValueByXML(node, name, QString()).toString();
}

// The XML of the first child element; nullopt-like empty flag when none.
bool firstChildXml(const QorXmlNode* node, QString& xml)
{
  const QorXmlNode* child = node ? node->firstChildElement() : nullptr;
  if (!child) {
    xml.clear();
    return false;
  }
  xml = child->toString();
  return true;
}

// An element without ActionID counts as 0, which no handler uses. An ActionID that is not a number
// raises EConvertError from here instead of giving false.
bool isAction(const QorXmlNode* node, int id) { return ActionIDOf(node) == id; }

// Shared by the view and edit handlers so that the right is checked before the document is opened.
// The check uses DocID alone; DocKindID is only handed on to run. Both are read first, so a
// malformed number raises before the user is asked anything. On refusal the user gets a message,
// run is not called and the result is false.
bool checkedDocument(const QorXmlNode* node, bool edit, const std::function<bool(int kindID, int docID)>& run)
{
  const int docID = intAttr(node, QStringLiteral("DocID"), 0);
  const int kindID = intAttr(node, QStringLiteral("DocKindID"), 0);
  const bool allowed = edit ? ExpCheckEditDocRightByHeadID(docID) : ExpCheckViewDocRightByHeadID(docID);
  if (!allowed) {
    MessageDlgQor(edit ? QStringLiteral("Нямате права за редкация на документа!")
                       : QStringLiteral("Нямате права за визуализация на документа!"),
                  mtError, mbOK, 0);
    return false;
  }
  return run(kindID, docID);
}

// One row of the table below. The texts come from the preprocessor's # operator, so they are
// string literals that live as long as the program and need no freeing. A nomID of 0 marks a row
// that can be found by role only.
struct NomModule {
  int nomID;
  const char* role;
  const char* library;
  const char* procedure;
};

// The nomenclature modules of the binder's table, by role.
const NomModule nomModules[] = {
#define QOR_EXP_RESULT(...)
#define QOR_EXP_BOUND(...)
#define QOR_EXP_VOID(...)
#define QOR_EXP_GUARD(...)
#define QOR_EXP_GUARD_BOUND(...)
#define QOR_NOM_MODULE(role, nomID, lib, proc) {nomID, #role, #lib, #proc},
#include "ExportFuncTable.h"
#undef QOR_EXP_RESULT
#undef QOR_EXP_BOUND
#undef QOR_EXP_VOID
#undef QOR_EXP_GUARD
#undef QOR_EXP_GUARD_BOUND
#undef QOR_NOM_MODULE
};

// Compares the text of the role, not the pointer, and the first matching row wins. An unknown role
// gives nullptr, which showNom accepts.
const NomModule* nomModuleByRole(const char* role)
{
  for (const NomModule& m : nomModules) {
    if (qstrcmp(m.role, role) == 0) {
      return &m;
    }
  }
  return nullptr;
}

const NomModule* nomModuleByNomID(int nomID)
{
  for (const NomModule& m : nomModules) {
    // Skipping rows with nomID 0 matters because a missing NomID attribute is also read as 0;
    // without the test it would open the first module that has no number.
    if (m.nomID != 0 && m.nomID == nomID) {
      return &m;
    }
  }
  return nullptr;
}

// A null module gives false without calling the wrapper, so a lookup result can be passed in
// directly. The Latin-1 conversion is enough for library and procedure names, which are plain
// identifiers.
bool showNom(const NomModule* m, const QString& text)
{
  return m && ExpShowNom(QString::fromLatin1(m->library), QString::fromLatin1(m->procedure), text);
}

// The procedure of a plug-in: one text, the XML of the action's child.
using PluginProc = void (*)(const QString& text);

} // namespace Internal::ActionListUImpl

using namespace Internal::ActionListUImpl;

int ActionIDOf(const QorXmlNode* node) { return intAttr(node, QStringLiteral("ActionID"), 0); }

// Only an empty text means today. A text of blanks alone is not empty, so it goes on to the parser
// and raises EConvertError.
QDate GetCorrectDateFromXML(const QorXmlNode* node, const QString& attributeName)
{
  const QString text = GetValueByXML(node, attributeName, QString()).toString();
  if (text.isEmpty()) {
    return QorToday();
  }
  // Day and month may be written with one digit, as a typed date may.
  QString format = ApplicationRegionalFormat().shortDateFormat;
  // Shortens the pattern, for example "dd.MM.yyyy" to "d.M.yyyy", so that "5.3.2024" is accepted
  // as well as "05.03.2024".
  format.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
  const QDate date = QDate::fromString(text.trimmed(), format);
  if (!date.isValid()) {
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
  }
  return date;
}

// The whole AddParams element is handed on as XML, its own tag included; without one the wrapper
// gets an empty text.
bool StartSpr(const QorXmlNode* node)
{
  if (!isAction(node, 1)) {
    return false;
  }
  const int id = intAttr(node, QStringLiteral("ID"), 0);
  const QorXmlNode* add = node->firstChildElement(QStringLiteral("AddParams"));
  return ExpStartSprTarvesk(id, add ? add->toString() : QString());
}

// NalType chooses the procedure by position: 1 is the first name and 4 the last, so 3 calls
// ShowCurrentAccNal. A missing NalType is read as 0 and refused. The child element is required.
// Once the call is made the result is true, whatever ExpShowNom returned.
bool State(const QorXmlNode* node)
{
  if (!isAction(node, 2)) {
    return false;
  }
  const int nalType = intAttr(node, QStringLiteral("NalType"), 0);
  QString text;
  if (!firstChildXml(node, text)) {
    return false;
  }
  static const char* const procedures[] = {"ShowCurrentNal", "ShowCurrentSNal", "ShowCurrentAccNal",
                                           "ShowCurrentAPNal"};
  // Guards the index nalType - 1 below; both limits must follow the length of the table.
  if (nalType < 1 || nalType > 4) {
    return false;
  }
  ExpShowNom(QStringLiteral("Sovrint"), QString::fromLatin1(procedures[nalType - 1]), text);
  return true;
}

// Needs a child element, whose XML is the text for ShowDocReView. True means the call was made,
// not that it succeeded, because the result of ExpShowNom is not passed on.
bool UseInDocs(const QorXmlNode* node)
{
  if (!isAction(node, 3)) {
    return false;
  }
  QString text;
  if (!firstChildXml(node, text)) {
    return false;
  }
  ExpShowNom(QStringLiteral("Pemrak"), QStringLiteral("ShowDocReView"), text);
  return true;
}

bool ViewDocument(const QorXmlNode* node)
{
  if (!isAction(node, 4)) {
    return false;
  }
  return checkedDocument(node, false, [](int kindID, int docID) { return ExpViewDocument(kindID, docID); });
}

// Asks for the edit right, as EditDocument does; the two differ in their action number and in the
// wrapper they end in.
bool AutoEditDocument(const QorXmlNode* node)
{
  if (!isAction(node, 5)) {
    return false;
  }
  return checkedDocument(node, true, [](int kindID, int docID) { return ExpAutoEditDocument(kindID, docID); });
}

bool EditDocument(const QorXmlNode* node)
{
  if (!isAction(node, 12)) {
    return false;
  }
  return checkedDocument(node, true, [](int kindID, int docID) { return ExpEditDocument(kindID, docID); });
}

bool ShowSHron(const QorXmlNode* node)
{
  if (!isAction(node, 6)) {
    return false;
  }
  bool doRefresh = GetValueByXMLBool(node, QStringLiteral("DoRefresh"), true);
  const QDate toDate = GetCorrectDateFromXML(node, QStringLiteral("ToDate"));
  const int stokID = intAttr(node, QStringLiteral("StokID"), 0);
  const int partidaID = intAttr(node, QStringLiteral("PartidaID"), 0);
  const QString addParams = textAttr(node, QStringLiteral("AddParams"));
  const int vectorID = intAttr(node, QStringLiteral("VectorID"), 0);
  const int toDocDayNo = intAttr(node, QStringLiteral("ToDocDayNo"), 0);
  return ExpShowSHron(toDate, toDocDayNo, 0, vectorID, stokID, partidaID, doRefresh, addParams);
}

bool ShowVHron(const QorXmlNode* node)
{
  if (!isAction(node, 7)) {
    return false;
  }
  bool doRefresh = GetValueByXMLBool(node, QStringLiteral("DoRefresh"), true);
  const QDate toDate = GetCorrectDateFromXML(node, QStringLiteral("ToDate"));
  const int valutaID = intAttr(node, QStringLiteral("ValutaID"), 0);
  const QString addParams = textAttr(node, QStringLiteral("AddParams"));
  const int vectorID = intAttr(node, QStringLiteral("VectorID"), 0);
  const int toDocDayNo = intAttr(node, QStringLiteral("ToDocDayNo"), 0);
  return ExpShowVHron(toDate, toDocDayNo, 0, vectorID, valutaID, doRefresh, addParams);
}

bool ShowLHron(const QorXmlNode* node)
{
  if (!isAction(node, 8)) {
    return false;
  }
  bool doRefresh = GetValueByXMLBool(node, QStringLiteral("DoRefresh"), true);
  const QDate toDate = GetCorrectDateFromXML(node, QStringLiteral("ToDate"));
  const QString addParams = textAttr(node, QStringLiteral("AddParams"));
  const int vectorID = intAttr(node, QStringLiteral("VectorID"), 0);
  const int toDocDayNo = intAttr(node, QStringLiteral("ToDocDayNo"), 0);
  return ExpShowLHron(toDate, toDocDayNo, 0, vectorID, doRefresh, addParams);
}

// Here typeAccStateID is passed before sPlanID, the reverse of the order in which they are read.
// ShowAnAllocHron uses the same argument order and adds its two elements after them.
bool ShowAccHron(const QorXmlNode* node)
{
  if (!isAction(node, 9)) {
    return false;
  }
  bool doRefresh = GetValueByXMLBool(node, QStringLiteral("DoRefresh"), true);
  const QDate toDate = GetCorrectDateFromXML(node, QStringLiteral("ToDate"));
  const QString addParams = textAttr(node, QStringLiteral("AddParams"));
  const int sPlanID = intAttr(node, QStringLiteral("SPlanID"), 0);
  const int typeAccStateID = intAttr(node, QStringLiteral("TypeAccStateID"), 0);
  const int toDocDayNo = intAttr(node, QStringLiteral("ToDocDayNo"), 0);
  return ExpShowAccHron(toDate, toDocDayNo, typeAccStateID, sPlanID, doRefresh, addParams);
}

bool ShowAnAllocHron(const QorXmlNode* node)
{
  if (!isAction(node, 10)) {
    return false;
  }
  bool doRefresh = GetValueByXMLBool(node, QStringLiteral("DoRefresh"), true);
  const QDate toDate = GetCorrectDateFromXML(node, QStringLiteral("ToDate"));
  const int element1 = intAttr(node, QStringLiteral("AllocElement1ID"), 0);
  const int element2 = intAttr(node, QStringLiteral("AllocElement2ID"), 0);
  const QString addParams = textAttr(node, QStringLiteral("AddParams"));
  const int sPlanID = intAttr(node, QStringLiteral("SPlanID"), 0);
  const int typeAccStateID = intAttr(node, QStringLiteral("TypeAccStateID"), 0);
  const int toDocDayNo = intAttr(node, QStringLiteral("ToDocDayNo"), 0);
  return ExpShowAnAllocHron(toDate, toDocDayNo, typeAccStateID, sPlanID, element1, element2, doRefresh, addParams);
}

// NomKindID decides how the module is found: 1 and 2 name fixed roles, 0 looks NomID up in the
// table, and a missing one is read as -1 and refused. For a module that is found, the result is
// true even if showing it failed.
bool ShowNomInfo(const QorXmlNode* node)
{
  if (!isAction(node, 11)) {
    return false;
  }
  QString text;
  if (const QorXmlNode* child = node->firstChildElement()) {
    // Each attribute of the first child becomes one line, so ID="5" Name="x" gives "ID=5" and
    // "Name=x", each ended by CR LF. Without a child the text stays empty and the module is still
    // opened.
    for (const auto& [name, value] : child->attributes()) {
      text += name + QLatin1Char('=') + value + QStringLiteral("\r\n");
    }
  }
  const int nomKindID = intAttr(node, QStringLiteral("NomKindID"), -1);
  const int nomID = intAttr(node, QStringLiteral("NomID"), 0);
  switch (nomKindID) {
  case 1:
    showNom(nomModuleByRole("UserNom"), text);
    return true;
  case 2:
    showNom(nomModuleByRole("UserStr"), text);
    return true;
  case 0:
    if (const NomModule* m = nomModuleByNomID(nomID)) {
      showNom(m, text);
      return true;
    }
    return false;
  default:
    return false;
  }
}

// Resolves the library, loads it or takes a reference to the loaded one, finds the procedure and
// calls it with the child's XML. Missing names, a missing library and a missing procedure each
// raise EQorException, so false is returned only for another ActionID.
bool ExecPluginProcedure(const QorXmlNode* node)
{
  if (!isAction(node, 13)) {
    return false;
  }
  const QString pluginPath = textAttr(node, QStringLiteral("PluginPath"));
  const QString procName = textAttr(node, QStringLiteral("ProcName"));
  const int freeLibrary = intAttr(node, QStringLiteral("Free"), 0);
  QString text;
  // The result is ignored on purpose: a child element is optional here, and without one the
  // procedure receives an empty text.
  firstChildXml(node, text);
  if (pluginPath.isEmpty() || procName.isEmpty()) {
    throw EQorException(QStringLiteral("Неуспешно стартиране на процедура ") + dq(procName) +
                        QStringLiteral(" от модул ") + dq(pluginPath) + QLatin1Char('!'));
  }
  // Only a library of the program folder or its add-in folder, by base name.
  const QString file = LibraryFilePath(pluginPath);
  // Logged before the library is looked for, so an attempt that fails below leaves a trace too. A
  // request with an empty path or procedure name has already been refused and is not logged.
  LogAdd(0, LogKindErrors, file,
         QStringLiteral("Изпълнение на процедура ") + dq(procName) + QStringLiteral(" от модул ") + dq(pluginPath));
  void* handle = nullptr;
  bool loadedHere = false;
  if (!file.isEmpty() && QFileInfo(file).isFile()) {
    const QByteArray path = QFile::encodeName(file);
    // RTLD_NOLOAD loads nothing; it gives a handle only if the library is already in the process.
    // That is how a library loaded earlier is told from one loaded by this call, which decides
    // what Release does.
    handle = dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
      handle = dlopen(path.constData(), RTLD_LAZY);
      loadedHere = handle != nullptr;
    }
  }
  if (!handle) {
    throw EQorException(QStringLiteral("Не е открит модулът ") + dq(pluginPath) + QLatin1Char('!'));
  }
  // On the way out: a library this action loaded is freed when Free is 1 and
  // otherwise stays loaded; the reference taken to one already loaded is
  // given back, which leaves it loaded.
  struct Release {
    void* handle;
    bool loadedHere;
    bool freeIt;
    ~Release()
    {
      // Runs on each way out from here on, including a missing procedure or an exception thrown by
      // the call. With loadedHere true and Free 0 the handle is kept; with Free 1 it is closed;
      // with loadedHere false only the extra reference is dropped.
      if (!loadedHere || freeIt) {
        dlclose(handle);
      }
    }
  } release{handle, loadedHere, freeLibrary == 1};
  const QByteArray symbol = procName.toUtf8();
  // dlsym looks for the exact exported symbol, so a C++ procedure must be exported with C linkage
  // to be found under its plain name. The cast checks nothing: the procedure must really have the
  // signature of PluginProc.
  auto proc = reinterpret_cast<PluginProc>(dlsym(handle, symbol.constData()));
  if (!proc) {
    throw EQorException(QStringLiteral("Не е открита процедурата ") + dq(procName) + QStringLiteral(" в модулът ") +
                        dq(pluginPath) + QLatin1Char('!'));
  }
  proc(text);
  return true;
}

bool ShowQorMail(const QorXmlNode* node)
{
  QString text;
  if (!firstChildXml(node, text)) {
    return false;
  }
  return ExpShowQorMail(text);
}

// Rebuilds the key values from the XML as a data set with one record, since the wrapper takes a
// table. The field types are not in the XML: they come from the name prefix and from the key
// descriptions in the database.
bool ShowStrAllocHron(const QorXmlNode* node)
{
  if (!isAction(node, 15)) {
    return false;
  }
  bool doRefresh = GetValueByXMLBool(node, QStringLiteral("DoRefresh"), true);
  const QorXmlNode* keys = node->firstChildElement(QStringLiteral("StrStateKeys"));
  const QDate toDate = GetCorrectDateFromXML(node, QStringLiteral("ToDate"));
  const QString addParams = textAttr(node, QStringLiteral("AddParams"));
  const int strID = intAttr(node, QStringLiteral("StrID"), 0);
  const int ignoreDocHeadID = intAttr(node, QStringLiteral("IgnoreDocHeadID"), 0);
  const int toDocDayNo = intAttr(node, QStringLiteral("ToDocDayNo"), 0);

  std::unique_ptr<SqlDataSet> desc = SelUserStructureKeyDescriptions(PackAdoConnection);
  MemDataSet table;
  const QList<QorXmlNode*> elements = keys ? keys->childElements() : QList<QorXmlNode*>();
  // First pass: define the fields, before the table is opened and filled. A field named ID__
  // something is an integer. For P and a number, as in "P12", the description with ID 12 gives the
  // type: 2 is text of the described length, 3 a date-time, anything else an integer.
  for (const QorXmlNode* e : elements) {
    const QString name = e->name();
    if (name.startsWith(QLatin1String("ID__"))) {
      table.addField(name, FieldType::Integer);
    } else if (name.startsWith(QLatin1Char('P'))) {
      bool ok = false;
      const int id = name.mid(1).toInt(&ok);
      if (ok && desc->locate(QStringLiteral("ID"), id)) {
        const int type = desc->fieldByName(QStringLiteral("Type"))->asInteger();
        if (type == 2) {
          table.addField(name, FieldType::WideString, desc->fieldByName(QStringLiteral("Length"))->asInteger());
        } else if (type == 3) {
          table.addField(name, FieldType::DateTime);
        } else {
          table.addField(name, FieldType::Integer);
        }
      }
    }
  }
  table.open();
  table.append();
  // Second pass: fill the single record. An empty or absent Value becomes Null, because an empty
  // text is not a number or date.
  for (const QorXmlNode* e : elements) {
    Field* f = table.fieldByName(e->name());
    const QString value = e->attribute(QStringLiteral("Value"));
    if (value.isEmpty()) {
      f->clear();
    } else {
      f->setAsString(value);
    }
  }
  table.post();
  // The table is a local object, so the pointer is valid only until this handler returns.
  return ExpShowStrAllocHron(toDate, toDocDayNo, ignoreDocHeadID, strID, &table, doRefresh, addParams);
}

bool ShowStajInfo(const QorXmlNode* node)
{
  if (!isAction(node, 16)) {
    return false;
  }
  const QDate date = GetCorrectDateFromXML(node, QStringLiteral("Date"));
  const int peopleID = intAttr(node, QStringLiteral("PeopleID"), 0);
  return ExpShowStajInfo(peopleID, date);
}

bool ShowAPHron(const QorXmlNode* node)
{
  if (!isAction(node, 17)) {
    return false;
  }
  bool doRefresh = GetValueByXMLBool(node, QStringLiteral("DoRefresh"), true);
  const QDate toDate = GetCorrectDateFromXML(node, QStringLiteral("ToDate"));
  const QString addParams = textAttr(node, QStringLiteral("AddParams"));
  const int vorpaID = intAttr(node, QStringLiteral("VorpaID"), 0);
  const int flagAddFuel = intAttr(node, QStringLiteral("FlagAddFuel"), 0);
  const QString caption = textAttr(node, QStringLiteral("Caption"));
  const int toDocDayNo = intAttr(node, QStringLiteral("ToDocDayNo"), std::numeric_limits<int>::max());
  // The extra parameters are added as Name=Value lines after those from AddParams. With VorpaID 7
  // and no FlagAddFuel the added lines are "ID__N_Vorpa=7", "FlagAddFuel=0" and the caption. The
  // leading line break keeps the first one apart from the last line of AddParams.
  const QString text = addParams + QStringLiteral("\r\nID__N_Vorpa=") + QString::number(vorpaID) +
                       QStringLiteral("\r\nFlagAddFuel=") + QString::number(flagAddFuel) +
                       QStringLiteral("\r\nCaption=") + caption;
  return ExpShowAPHron(toDate, toDocDayNo, doRefresh, text);
}

TVelActionHandler VelActionHandler(int actionID)
{
  // The position in the table is the ActionID minus 1, so ActionID 12 takes index 11,
  // EditDocument. The order must match the numbers the handlers test for, and the limit 17 below
  // must grow with the table.
  static const TVelActionHandler handlers[] = {
      StartSpr,         State,       UseInDocs,           ViewDocument,       AutoEditDocument, ShowSHron,
      ShowVHron,        ShowLHron,   ShowAccHron,         ShowAnAllocHron,    ShowNomInfo,      EditDocument,
      ExecPluginProcedure, ShowQorMail, ShowStrAllocHron, ShowStajInfo,       ShowAPHron};
  return actionID >= 1 && actionID <= 17 ? handlers[actionID - 1] : nullptr;
}
