#pragma once
// The two bases from which add-in libraries derive their add-ins (the add-ins
// themselves live outside this system):
//  - TCompAddIn, a component add-in shown inside a document form;
//  - TNomDetailAddIn, a detail pane of a nomenclature.
// A derived add-in makes its own form (Form), answers the fonts and colours
// of its panel and controls, and applies them when the base has loaded them
// from the visual-settings XML.
//
// Visual settings: a font-and-colour element carries FontName, FontSize,
// FontBold, FontItalic, FontUnderline, FontStrikeOut, FontColor, FontCharset
// and Color, in this order. TCompAddIn writes the children "PanelSet" and
// then "ControlSet" under the node it is given; TNomDetailAddIn writes the
// nine attributes on the node itself. Reading stops silently at the first
// missing or malformed attribute; what was read until then is applied.
// Colours are written as integers with red in the low byte (0x00BBGGRR).

#include "ExportSignatures.h"
#include "GlobalUVariantList.h"
#include "corvex_global.h"

#include <QColor>
#include <QFont>
#include <QString>

class QObject;
class QWidget;
class QorXmlNode;
class DataSet;

// A font as the settings hold it: the face and style, its colour and charset.
struct CORVEX_EXPORT TAddInFont {
  QFont font;
  QColor color = Qt::black;
  int charset = 1; // the default character set
  bool operator==(const TAddInFont& o) const;
};

// The nine attributes of a font-and-colour element: ReadFontColorSet reads
// them in order into font and color and stops silently at the first missing
// or malformed one, keeping what it read until then (false then);
// WriteFontColorSet writes all nine. Panes of this system use them too.
CORVEX_EXPORT bool ReadFontColorSet(const QorXmlNode& node, TAddInFont& font, QColor& color);
CORVEX_EXPORT void WriteFontColorSet(QorXmlNode& node, const TAddInFont& font, const QColor& color);

enum TCompAddInWorkKind { caiwkEdit, caiwkView, caiwkReview };

class CORVEX_EXPORT TCompAddIn {
public:
  // DocForm is asked from the documents module for owner's document form (a
  // missing module shows the binder's message and leaves DocForm null).
  TCompAddIn(QObject* owner, TCompAddInWorkKind workKind);
  virtual ~TCompAddIn();
  TCompAddIn(const TCompAddIn&) = delete;
  TCompAddIn& operator=(const TCompAddIn&) = delete;

  virtual QColor GetControlsColor() const = 0;
  virtual TAddInFont GetControlsFont() const = 0;
  virtual QColor GetPanelColor() const = 0;
  virtual TAddInFont GetPanelFont() const = 0;
  virtual void SetControlsColor(const QColor& color) = 0;
  virtual void SetPanelColor(const QColor& color) = 0;
  virtual void SetControlsFont(const TAddInFont& font) = 0;
  virtual void SetPanelFont(const TAddInFont& font) = 0;
  virtual DataSet* GetMasterPrintDataSet() { return nullptr; }
  virtual QList<DataSet*>* GetDetailPrintDataSets() { return nullptr; }
  // Applies the fonts and colours (called after they were loaded).
  virtual void ApplyVisualSettings() = 0;
  // Visible := the setting "Visible" and the operator's right 1102 on the
  // add-in; a non-empty "LocalTitle" becomes the form's caption.
  virtual void LoadSettings(int value);

  QString GetCaption() const;
  void SetCaption(const QString& caption);
  QString GetName() const;
  void SetName(const QString& name);
  int GetTag() const;
  void SetTag(int tag);
  // Makes Form dockable: no border icons, a sizeable tool window.
  void ApplyAddInFormNecessarySettings();
  void LoadVisualSettings(const QorXmlNode* node);
  void PrepareVisualSettings(QorXmlNode* node) const;

  IDocFormInterfacePtr DocForm;
  QWidget* Form = nullptr; // set by the derived add-in
  TVariantList Settings;
  bool Visible = true;
  bool Flag2 = false;
  int AddInID = 0;
  qintptr Value1 = 0;
  TCompAddInWorkKind WorkKind;
  qintptr Value2 = 0, Value3 = 0;
};

class CORVEX_EXPORT TNomDetailAddIn {
public:
  // First and Second are stored; the owner is left to the derived add-in.
  TNomDetailAddIn(QObject* owner, int first, int second);
  virtual ~TNomDetailAddIn();
  TNomDetailAddIn(const TNomDetailAddIn&) = delete;
  TNomDetailAddIn& operator=(const TNomDetailAddIn&) = delete;

  virtual QColor GetPaneColor() const = 0;
  virtual TAddInFont GetPaneFont() const = 0;
  virtual void SetPaneColor(const QColor& color) = 0;
  virtual void SetPaneFont(const TAddInFont& font) = 0;
  virtual void SetReadOnlyMaster(bool value) { ReadOnlyMaster = value; }
  virtual void ApplyVisualSettings() = 0;
  // What a nomenclature window forwards to its panes; an add-in overrides
  // what it needs (the defaults do nothing and give no data set).
  virtual void SetEditOnKeyPress(bool) {}
  virtual DataSet* GetBlankDataSet() { return nullptr; }
  virtual void DefaultAddDriftSettings() {}
  virtual void CheckBrowseMode() {}
  virtual void RefreshDataByMaster(int) {}
  virtual void SaveDriftStoreForm() {}
  virtual void LoadDriftStoreForm() {}
  virtual void OpenDataLinks() {}

  void ApplyAddInFormNecessarySettings();
  void LoadVisualSettings(const QorXmlNode* node);
  void PrepareVisualSettings(QorXmlNode* node) const;

  QWidget* Form = nullptr;
  bool ReadOnlyMaster = false;
  int First = 0, Second = 0;
};
