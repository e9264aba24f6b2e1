#pragma once
// Unit QorTranslatePanel: editing aids for formulas of the formula language.
//
// TranslateFormula renders a formula in Bulgarian words (keywords translated,
// field names replaced by their captions); FillFormulaPrivWordsInPopUpMenu
// adds the keyword submenu whose items insert a word into the menu's popup
// component; TQorTranslatePanel is the small "превод" panel that shows the
// rendering as a hint while the mouse rests on it and hands it on when clicked.

#include "corvex_global.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

// names: lines "name=caption", names compared ignoring case.
CORVEX_EXPORT QString TranslateFormula(const QString& text, const QStringList& names);
// Shows a rendering in the modal text window (TTextForm, "Превод"), whose
// size and position are kept per operator.
CORVEX_EXPORT void ShowTranslatedFormulaInForm(const QString& text);

// Adds the submenu "Служебни думи" (with the given tag and, when itemName is
// not empty, that object name) to menu, at position index when index >= 0.
CORVEX_EXPORT void FillFormulaPrivWordsInPopUpMenu(QMenu* menu, int tag, int index, const QString& itemName);

// The text that the keyword item of this tag inserts (empty for other tags).
CORVEX_EXPORT QString FormulaPrivWordOfTag(int tag);

class CORVEX_EXPORT TQorTranslatePanel : public QFrame {
  Q_OBJECT
public:
  using TGetTranslatedTextEvent = std::function<void(QObject* sender, QString& translatedText)>;

  explicit TQorTranslatePanel(QWidget* owner = nullptr);
  ~TQorTranslatePanel() override;

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  TGetTranslatedTextEvent OnGetTranslatedText;

  // The inherited click (clicked()), then, when the handler gives a
  // non-empty rendering, showTranslatedText and the rendering's window
  // (ShowTranslatedFormulaInForm).
  void Click();

signals:
  void clicked();
  // The window that shows the rendering connects here.
  void showTranslatedText(const QString& text);

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QString caption_;
  bool hintSaved_ = false;
  QFont savedHintFont_;
};
