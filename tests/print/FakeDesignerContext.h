#pragma once
// A designer context of plain values for the tests of the designer's
// services: the data sets, the root settings and the description text are
// the test's to set.

#include "DesignerContext.h"
#include "MemDataSet.h"

#include <QStringList>

class FakeDesignerContext : public TDesignerContext {
public:
  QWidget* window = nullptr;
  MemDataSet master;
  MemDataSet params;
  MemDataSet memChoiceField;
  QString fieldCategoriesXML;
  int defLeft = 0;
  int defRight = 0;
  TDesignerOrientation orientation = TDesignerOrientation::None;
  QString descriptionText;
  QFont rootFont;
  bool haveConnection = false;
  QStringList previews;

  QWidget* DesignerWindow() override { return window; }
  DataSet* MasterDataSet() override { return &master; }
  DataSet* ParamsDataSet() override { return &params; }
  DataSet* NamedTable(const QString&) override { return nullptr; }
  QString FieldCategoriesXML() override { return fieldCategoriesXML; }
  int DefLeft() override { return defLeft; }
  int DefRight() override { return defRight; }
  TDesignerOrientation Orientation() override { return orientation; }
  QFont RootFont() override { return rootFont; }
  QString StartTag() override { return QString(); }
  QString EndTag() override { return QString(); }
  MemDataSet* MemChoiceField() override { return &memChoiceField; }
  QString DescriptionText() override { return descriptionText; }
  bool HaveConnection() override { return haveConnection; }
  void PreviewElement(const QString& elementText) override { previews << elementText; }
};
