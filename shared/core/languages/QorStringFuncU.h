#pragma once
// Unit QorStringFuncU: the string-function language of templates.
//
// A call is "StrFunc_<Name>(" arguments separated by "#|#" and the terminator
// "^|^)"; "StrFunc_SetVariable(" name "#|#" value "%|%)" stores a value that
// later calls of the same text may name as an argument. CheckForStringFunc
// replaces every call of a text from left to right and never fails: a failing
// call ends the processing and the text is returned as processed so far.
// Processing is bounded: a call whose result (or the text it rewrites) would
// pass 1 000 000 characters, or a call reached after 100 000 rewriting passes
// (a template whose calls give back calls), is replaced by the error text and
// ends the processing.
//
// FillStringFuncInPopUp adds the submenu whose items insert a call template
// into the menu's popup component (see PopupComponent).

#include "corvex_global.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

class QAction;
class TValueText;
class QMenu;
class QWidget;

CORVEX_EXPORT QString CheckForStringFunc(const QString& text);
// The same over a text with values held apart (ValueText.h): only calls
// written in the text are found, a value fills the argument it stands in,
// and a result made from a value is held as a value (never read again).
CORVEX_EXPORT void CheckForStringFunc(TValueText& text);

// A call that cannot be computed (a number argument that is not a whole
// number, an empty filling text). Ends the processing of the text.
class CORVEX_EXPORT EStrFuncError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class CORVEX_EXPORT TStrFuncObject {
public:
  // The result of a call whose name is not in the function table.
  static QString errorText();

  // Processes a whole text; throws EStrFuncError from a failing call.
  QString ReplaceStringFunc(const QString& text, bool withVariables);
  // Processes text in place: on a failure the text keeps what was done so far.
  void ReplaceStringFuncInPlace(QString& text, bool withVariables);
  // One call text, from the name through "^|^)".
  QString GetFuncResult(const QString& callText, const QStringList& variables) const;
  // One call of the named function with its five arguments.
  QString GetFuncResult(const QString& name, const QString (&arguments)[5]) const;
  // One assignment text, from the name through "%|%)".
  void StrFunc_SetVariable(const QString& callText, QStringList& variables);
  // The variables, lines "name=value" (names compared ignoring case).
  const QStringList& Variables() const { return variables_; }

  static QString StrFunc_GetFirst(const QString& str, const QString& n);
  static QString StrFunc_GetLast(const QString& str, const QString& n);
  static QString StrFunc_GetMid(const QString& str, const QString& from, const QString& n);
  static QString StrFunc_DelFirst(const QString& str, const QString& n);
  static QString StrFunc_DelLast(const QString& str, const QString& n);
  static QString StrFunc_DelMid(const QString& str, const QString& from, const QString& n);
  static QString StrFunc_DelFirstSubStr(const QString& str, const QString& sub, const QString& cs);
  static QString StrFunc_DelLastSubStr(const QString& str, const QString& sub, const QString& cs);
  static QString StrFunc_DelFirstNSubStr(const QString& str, const QString& sub, const QString& n, const QString& cs);
  static QString StrFunc_DelLastNSubStr(const QString& str, const QString& sub, const QString& n, const QString& cs);
  static QString StrFunc_DelStartingSubStr(const QString& str, const QString& sub, const QString& cs);
  static QString StrFunc_DelEndingSubStr(const QString& str, const QString& sub, const QString& cs);
  static QString StrFunc_DelStartingEndingSubStr(const QString& str, const QString& sub, const QString& cs);
  static QString StrFunc_DelAllSubStr(const QString& str, const QString& sub, const QString& cs);
  static QString StrFunc_RepFirst(const QString& str, const QString& n, const QString& repl);
  static QString StrFunc_RepLast(const QString& str, const QString& n, const QString& repl);
  static QString StrFunc_RepMid(const QString& str, const QString& from, const QString& n, const QString& repl);
  static QString StrFunc_RepFirstSubStr(const QString& str, const QString& sub, const QString& repl, const QString& cs);
  static QString StrFunc_RepLastSubStr(const QString& str, const QString& sub, const QString& repl, const QString& cs);
  static QString StrFunc_RepFirstNSubStr(const QString& str, const QString& sub, const QString& repl, const QString& n,
                                         const QString& cs);
  static QString StrFunc_RepLastNSubStr(const QString& str, const QString& sub, const QString& repl, const QString& n,
                                        const QString& cs);
  static QString StrFunc_RepStartingSubStr(const QString& str, const QString& sub, const QString& repl,
                                           const QString& cs);
  static QString StrFunc_RepEndingSubStr(const QString& str, const QString& sub, const QString& repl,
                                         const QString& cs);
  static QString StrFunc_RepStartingEndingSubStr(const QString& str, const QString& sub, const QString& repl,
                                                 const QString& cs);
  static QString StrFunc_RepAllSubStr(const QString& str, const QString& sub, const QString& repl, const QString& cs);
  static QString StrFunc_RepXMLReservedCharacters(const QString& str);
  static QString StrFunc_RepFileNameReservedCharacters(const QString& str, const QString& repl);
  static QString StrFunc_AddLeft(const QString& str, const QString& add, const QString& length);
  static QString StrFunc_AddRight(const QString& str, const QString& add, const QString& length);
  static QString StrFunc_AddBoth(const QString& str, const QString& add, const QString& length);
  static QString StrFunc_LowerCase(const QString& str);
  static QString StrFunc_UpperCase(const QString& str);
  // Latin letters transliterated to Cyrillic, and Cyrillic to Latin (GlobalUText.h).
  static QString StrFunc_Cyrillic(const QString& str);
  static QString StrFunc_Latin(const QString& str);
  static QString StrFunc_Pos(const QString& str, const QString& sub, const QString& cs);
  static QString StrFunc_Length(const QString& str);
  static QString StrFunc_ExistCount(const QString& str, const QString& sub, const QString& cs);

  // The template that the menu item of this tag inserts (empty for other tags).
  static QString TemplateOfTag(int tag);
  // Click handler of the menu's function items: inserts the item's template.
  static void OnMenuItemClick(QAction* item);

  // The text's values (nullptr: a plain text): arguments are filled from
  // it, and a result made from values is held in it.
  void SetValues(TValueText* values) { values_ = values; }

private:
  QStringList variables_;
  TValueText* values_ = nullptr;
};

// The control on which a popup menu was opened: the widget set with
// SetPopupComponent, else the menu's parent widget.
CORVEX_EXPORT void SetPopupComponent(QMenu* menu, QWidget* component);
CORVEX_EXPORT QWidget* PopupComponent(QMenu* menu);
// Replaces the selection of an edit box or memo by text, or inserts it at the
// caret; other controls are left alone. Returns whether text was inserted.
CORVEX_EXPORT bool InsertTextInControl(QWidget* control, const QString& text);
// Controls of higher layers (the data grid) insert text through an inserter
// they register: it returns true when the control is its kind (the text was
// then handled). Inserters are asked before the edit boxes, in registration order.
using TTextInserter = bool (*)(QWidget* control, const QString& text);
CORVEX_EXPORT void RegisterTextInserter(TTextInserter inserter);

// Adds the submenu "Обработка на низове" to menu and returns its item
// (nullptr when menu is nullptr). With onlyNumbers only the items that give
// numbers, the special character and the variable are offered.
CORVEX_EXPORT QAction* FillStringFuncInPopUp(QMenu* menu, bool onlyNumbers);
