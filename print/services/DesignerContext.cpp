/*
 * Supplies the parts of the designer's interface that need no window: the default connection
 * check, the user-variable table's fields and the default horizontal positions. The three position
 * functions share one page-width lookup, where 0 means no orientation was chosen.
 */
#include "DesignerContext.h"

#include "LumenoModule.h"
#include "MemDataSet.h"

namespace Internal::DesignerContextImpl {

// The A4 width of the orientation; 0 when none is chosen.
int pageWidth(TDesignerOrientation orientation)
{
  switch (orientation) {
  case TDesignerOrientation::Portrait:
    return 210;
  case TDesignerOrientation::Landscape:
    return 297;
  default:
    return 0;
  }
}

} // namespace Internal::DesignerContextImpl

TDesignerContext::~TDesignerContext() = default;

bool TDesignerContext::HaveConnection() { return LumenoHaveConnection(); }

void PrepareMemChoiceField(MemDataSet& table)
{
  // A table that has both fields keeps its structure and rows. If either is missing, all its
  // fields are dropped and made anew, which requires closing it first.
  if (!table.findField(QStringLiteral("PName")) || !table.findField(QStringLiteral("PValue"))) {
    table.close();
    table.clearFields();
    table.addField(QStringLiteral("PName"), FieldType::WideString, 255)
        ->setDisplayLabel(QStringLiteral("Потребителска променлива"));
    Field* value = table.addField(QStringLiteral("PValue"), FieldType::WideString, 4000);
    value->setDisplayLabel(QStringLiteral("Стойност"));
    value->visible = false;
  }
  if (!table.active())
    table.open();
}

int GetDefaultBeginX(TDesignerContext& designer) { return designer.DefLeft(); }

int GetDefaultEndX(TDesignerContext& designer)
{
  const int width = Internal::DesignerContextImpl::pageWidth(designer.Orientation());
  return width == 0 ? 100 : width - designer.DefRight();
}

int GetDefaultWidth(TDesignerContext& designer)
{
  const int width = Internal::DesignerContextImpl::pageWidth(designer.Orientation());
  // Portrait with margins of 20 left and 10 right gives 210 - 10 - 20 = 180; without an
  // orientation the width is 100 whatever the margins.
  return width == 0 ? 100 : width - designer.DefRight() - designer.DefLeft();
}
