#pragma once
// The codes menu of the template-function dialogs' edits: "Полета" (codes
// of the master data set's fields, kind 0) and "Параметри" (of the
// parameter data set, kind 1), and in the larger dialogs a "Променливи"
// submenu. The chosen codes are inserted at the caret of the edit the menu
// was opened on, by the designer's chooser (ChooseFieldsOrParams unless
// replaced with SetTemplateCodesChooser; an empty one makes the items do
// nothing). A chosen variable is inserted as "V.<name>.V".

#include "lumeno_global.h"

#include <QString>

#include <functional>

class DataSet;
class QLineEdit;
class QMenu;

// Runs the chooser over dataSet (kind 0 fields, 1 parameters) with the
// field-categories text and inserts the chosen codes into target.
using TTemplateCodesChooser =
    std::function<void(DataSet* dataSet, int kind, const QString& fieldCategoriesXML, QLineEdit* target)>;
// Replaces the chooser; returns the previous one.
LUMENO_EXPORT TTemplateCodesChooser SetTemplateCodesChooser(TTemplateCodesChooser chooser);

// Gives edit the context menu "Полета", "Параметри" (and the submenu
// "Променливи" with withVariables); the data sets and the text are those
// of the dialog and must outlive the edit. Returns the menu (owned by edit).
LUMENO_EXPORT QMenu* AttachTemplateCodesMenu(QLineEdit* edit, DataSet* master, DataSet* params,
                                             const QString* fieldCategoriesXML, bool withVariables);
