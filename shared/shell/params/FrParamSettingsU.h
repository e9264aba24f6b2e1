#pragma once
// TFrParamSettings: the frame in which a report designer defines one
// parameter (ParamsU.h): name, type, the type's own settings in a sub-frame,
// initial value and flags; PrepareXML gives its "ParamSettings" document.
// Every edit marks the frame modified (and calls OnModify); LoadByXML leaves
// it not modified.
//
// Sub-frames: 2 TFrParamSettingsForTypeFloat ("Формат", "Точност"),
// 3 and 5 TFrParamSettingsForTypeDate (the date formula of the initial
// value), 6 TFrParamSettingsForTypeText ("Дължина"), 10 and 13 a check box
// "Използвай ID за резултат". Types 1, 4, 11, 12 and 15 have none.

#include "corvex_global.h"

#include "ParamsU.h"

#include <QFrame>

#include <functional>
#include <memory>

class MemDataSet;
class QLabel;
class SqlDataSet;
class TQorStoredProcDataSet;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TFrParamSettings;
class TQorEdit;

// The key filters of the sub-frames' edits: true when the character may be
// typed into an edit holding text (backspace is always allowed).
CORVEX_EXPORT bool FormatKeyAllowed(const QString& text, QChar key);
CORVEX_EXPORT bool AccuracyKeyAllowed(const QString& text, QChar key);
CORVEX_EXPORT bool LengthKeyAllowed(const QString& text, QChar key);

class CORVEX_EXPORT TFrParamSettingsForType : public QWidget {
  Q_OBJECT
public:
  explicit TFrParamSettingsForType(TFrParamSettings* owner);
  virtual void LoadFrom(const TParamObj& param) = 0;
  // Raises EQorException for a value that does not convert.
  virtual void StoreTo(TParamObj& param) const = 0;

protected:
  void modified();
  TFrParamSettings* owner_;
};

class CORVEX_EXPORT TFrParamSettingsForTypeFloat : public TFrParamSettingsForType {
  Q_OBJECT
public:
  explicit TFrParamSettingsForTypeFloat(TFrParamSettings* owner);
  QLineEdit* edFormat;
  QLineEdit* edAccuracy;
  void LoadFrom(const TParamObj& param) override;
  void StoreTo(TParamObj& param) const override;
};

class CORVEX_EXPORT TFrParamSettingsForTypeDate : public TFrParamSettingsForType {
  Q_OBJECT
public:
  explicit TFrParamSettingsForTypeDate(TFrParamSettings* owner);
  QPushButton* btnFormula;
  QString FormulaXML;
  void LoadFrom(const TParamObj& param) override;
  void StoreTo(TParamObj& param) const override;
};

class CORVEX_EXPORT TFrParamSettingsForTypeText : public TFrParamSettingsForType {
  Q_OBJECT
public:
  explicit TFrParamSettingsForTypeText(TFrParamSettings* owner);
  QLineEdit* edLength;
  void LoadFrom(const TParamObj& param) override;
  void StoreTo(TParamObj& param) const override;
};

// Types 7, 8, 9: the nomenclature of the type's kind ("Номенклатура" over
// N_StandartNom, N_UserNom or N_UserStr), its group filter ("Филтър по
// групи", the procedure ZorvGFSelFilters, with the group-filter chooser on its
// push button) and "Използвай ID за резултат"; the lists on the packet
// connection.
class CORVEX_EXPORT TFrParamSettingsForTypeNom : public TFrParamSettingsForType {
  Q_OBJECT
public:
  TFrParamSettingsForTypeNom(TFrParamSettings* owner, int type);
  ~TFrParamSettingsForTypeNom() override;
  int Type;
  QLabel* lblNom;
  TQorEdit* ueNom;
  TQorEdit* ueGroupFilter;
  QCheckBox* chIDAsResult;
  std::unique_ptr<SqlDataSet> Noms;
  std::unique_ptr<TQorStoredProcDataSet> GroupFilters;
  void LoadFrom(const TParamObj& param) override;
  void StoreTo(TParamObj& param) const override;
  // A nomenclature was chosen: the filter is cleared and its list reopened.
  void NomChosen();
  // The group-filter chooser of the common nomenclatures module.
  void ChooseGroupFilter();
};

// Type 14: "Справка" over N_Vaziruv (the report chooser on its push button)
// and "Поле", a field of that report's result chosen from its labels.
class CORVEX_EXPORT TFrParamSettingsForTypeSpr : public TFrParamSettingsForType {
  Q_OBJECT
public:
  explicit TFrParamSettingsForTypeSpr(TFrParamSettings* owner);
  ~TFrParamSettingsForTypeSpr() override;
  TQorEdit* ueSpr;
  TQorEdit* ueField;
  std::unique_ptr<SqlDataSet> Reports;
  void LoadFrom(const TParamObj& param) override;
  void StoreTo(TParamObj& param) const override;
  void ChooseReport();
  void ChooseField();
};

// Types 10 and 13: only "Използвай ID за резултат".
class CORVEX_EXPORT TFrParamSettingsForTypeID : public TFrParamSettingsForType {
  Q_OBJECT
public:
  explicit TFrParamSettingsForTypeID(TFrParamSettings* owner);
  QCheckBox* chIDAsResult;
  void LoadFrom(const TParamObj& param) override;
  void StoreTo(TParamObj& param) const override;
};

class CORVEX_EXPORT TFrParamSettings : public QFrame {
  Q_OBJECT
public:
  explicit TFrParamSettings(QWidget* owner = nullptr);
  ~TFrParamSettings() override;

  TParamObj ParamObj;
  std::function<void()> OnModify;

  QLineEdit* edName;
  TQorEdit* ueType;
  QWidget* pnlSubFrame;
  TFrParamSettingsForType* SubFrame = nullptr;
  TQorEdit* ueInitValue;
  QCheckBox* chRequired;
  QCheckBox* chMulty;
  QCheckBox* chVisible;
  QCheckBox* chStoreValue;

  void LoadByXML(const QString& xml);
  QString PrepareXML();
  int GetTypeID() const;
  bool Modified() const { return modified_; }
  void SetModified(bool flag);
  // The chosen type's sub-frame and initial-value edit (as a choice of "Тип").
  void TypeChosen();
  void LoadDataFromParamObj();
  // Raises EQorException when a sub-frame value does not convert.
  void UpdateParamObjData();
  // The initial value's push button.
  void ChooseInitValue();

private:
  std::unique_ptr<MemDataSet> types_;
  bool modified_ = false;
};
