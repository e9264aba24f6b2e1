#pragma once
// The look of one bar or desktop page: the band attributes of a "ToolBar"
// element of the tool-bar document, read by LoadByXMLNode and written, every
// attribute in its fixed order, by PrepareXMLNode. Colours are TColor numbers
// (RGBUtils.h); the character set is kept as a number 0..255 and written back.

#include "RGBUtils.h"
#include "corvex_global.h"

#include <QFont>

class QorXmlNode;

// A font of a band with its colour and character set.
struct CORVEX_EXPORT TBandFont {
  QFont font;
  TColor color = clWindowText;
  int charset = 1;
};

class CORVEX_EXPORT TBandSet {
public:
  // Every field at its default; both fonts copies of DefaultFont.
  TBandSet();

  bool ShowBand = true;
  bool ShowCaptions = false;
  TColor ColorPanel = clBtnFace;
  TBandFont FontA;
  bool ShowDesk = false;
  TColor ColorPanelDesk = clBtnFace;
  TBandFont FontB;
  bool UseDeskColor = false;
  bool UseDeskPic = false;
  int ShowPicType = 0;
  bool SingleClick = false;
  int IconPosition = 0;
  int IconType = 3;
  int IconSize = 0;

  // The library's default font (DefaultFont, else the application's).
  static QFont defaultFont();
  // Applies the attributes present on the element (defaults where the
  // format names them).
  void LoadByXMLNode(const QorXmlNode& node);
  // Writes every band attribute onto the element, in the document's order.
  void PrepareXMLNode(QorXmlNode& node) const;
};

// Reads a font from the element when its name attribute (`FontName` or
// `FontNameDesk`, by suffix "" or "Desk") is not empty; false otherwise.
CORVEX_EXPORT bool ReadBandFont(const QorXmlNode& node, const QString& suffix, TBandFont& font);
