#pragma once
// What the designer window offers the services that its element dialogs, the
// template-function dialogs and the engine's table dialog call: the data sets
// the description is designed against, the field categories, the root
// settings, the user-variable list and the current description text. The
// designer window implements it; a test implements it with plain values.
//
// The default positions of a new element read the root settings and assume
// A4 widths (210 mm portrait, 297 mm landscape) whatever the paper.

#include "lumeno_global.h"

#include <QFont>
#include <QString>

class DataSet;
class MemDataSet;
class QWidget;

// The orientation item of the root settings.
enum class TDesignerOrientation { None = -1, Portrait = 0, Landscape = 1 };

class LUMENO_EXPORT TDesignerContext {
public:
  virtual ~TDesignerContext();

  // The window that owns the dialogs opened for the designer (may be null).
  virtual QWidget* DesignerWindow() = 0;
  virtual DataSet* MasterDataSet() = 0;
  virtual DataSet* ParamsDataSet() = 0;
  // A table of the description by its name; null when there is none.
  virtual DataSet* NamedTable(const QString& name) = 0;
  virtual QString FieldCategoriesXML() = 0;

  // The root settings.
  virtual int DefLeft() = 0;
  virtual int DefRight() = 0;
  virtual TDesignerOrientation Orientation() = 0;
  virtual QFont RootFont() = 0;
  virtual QString StartTag() = 0;
  virtual QString EndTag() = 0;

  // The user variables of the description: wide-string fields PName and
  // PValue (PrepareMemChoiceField makes them).
  virtual MemDataSet* MemChoiceField() = 0;
  // The description text as it stands in the designer.
  virtual QString DescriptionText() = 0;
  // Whether the module knows a database connection exists; by default the
  // module's flag (LumenoHaveConnection).
  virtual bool HaveConnection();
  // Shows a preview of one element's text (the designer's element preview).
  virtual void PreviewElement(const QString& elementText) = 0;
};

// Gives table the fields of the user-variable list (closing it first when it
// has none) and opens it.
LUMENO_EXPORT void PrepareMemChoiceField(MemDataSet& table);

// Left edge, right edge and width in millimetres of a new element.
LUMENO_EXPORT int GetDefaultBeginX(TDesignerContext& designer);
LUMENO_EXPORT int GetDefaultEndX(TDesignerContext& designer);
LUMENO_EXPORT int GetDefaultWidth(TDesignerContext& designer);
