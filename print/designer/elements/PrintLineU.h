#pragma once
// The dialogs of the new-line and saved-position elements, which have no
// logic of their own: a name ("Име"), the copies ("Участва при печат в
// копия") and the print section ("Вид"), with "Добави" and "Отказ".
// TPrintLine starts with the name "Нова линия", TPrintSavePosition with
// "Запазена позиция". The element texts the designer writes itself for
// them and for the go-to position escape every value.

#include "lumeno_global.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class LUMENO_EXPORT TPrintNameKindDialog : public QDialog {
  Q_OBJECT
public:
  TPrintNameKindDialog(QWidget* parent, const QString& objectName, const QString& caption, const QString& name);

  QLineEdit *eName = nullptr, *EditCopies = nullptr;
  QComboBox* cbPrintKind = nullptr;
  QPushButton *btnAdd = nullptr, *btnCancel = nullptr;

  // The name, the default name when it is empty.
  QString Name() const;
  void SetValues(const QString& name, const QString& copies, int printKind);

private:
  QString defaultName_;
};

class LUMENO_EXPORT TPrintLine : public TPrintNameKindDialog {
  Q_OBJECT
public:
  explicit TPrintLine(QWidget* parent = nullptr);
  // <NewLine ObjectTypeIdx="4" ObjectName ShowInCopies PrintKind></NewLine>
  QString ElementText() const;
};

class LUMENO_EXPORT TPrintSavePosition : public TPrintNameKindDialog {
  Q_OBJECT
public:
  explicit TPrintSavePosition(QWidget* parent = nullptr);
  // <BookMark ObjectTypeIdx="8" NameBookMark ShowInCopies PrintKind/>
  QString ElementText() const;
};

// <NewPosition ObjectTypeIdx="7" ObjectName NewPosition ShowInCopies PrintKind/>
LUMENO_EXPORT QString NewPositionElementText(const QString& name, const QString& position, const QString& copies,
                                            int printKind);
