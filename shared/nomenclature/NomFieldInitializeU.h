#pragma once
// TNomFieldInitialize: for one group of a nomenclature, which fields of a new
// element take the next number of an automatic numbering. One line per field
// that can be numbered (caption, numbering's name); the result is the
// FieldSettings document, stored in one row per group of Zorv_FieldSettings
// (ZorvSelFieldSettings, DriftTreeHostLayer.h):
//   <FieldSettings><AutoNom><Field Name="<caption>" AutoNom="<ID>"
//     ActFieldName="<field>"/>...</AutoNom></FieldSettings>
// with only the lines that have a numbering; none gives an empty text and
// saving then removes the group's row. The dialog saves nothing itself: the
// caller runs SaveSettings after OK.

#include "corvex_global.h"

#include <QDialog>
#include <QString>

#include <vector>

class TQorValueListEditor;

// The line's object: the numbering assigned (0 none) and the data-set field it fills.
struct TFieldObj {
  explicit TFieldObj(const QString& actFieldName) : ActFieldName(actFieldName) {}
  int AutoNom = 0;
  QString ActFieldName;
};

class CORVEX_EXPORT TNomFieldInitialize : public QDialog {
  Q_OBJECT
public:
  explicit TNomFieldInitialize(QWidget* owner = nullptr);

  int NomKind = 0;
  int NomID = 0;
  int NodeID = 0;

  // CreateFieldList, then LoadSettings.
  void FormShow();
  // The lines of the nomenclature (standard 1, 4, 6: "Шифър" Shif and
  // "Шифър2" Shif2; 35: "Номер" Num; 183: "Инвентарен номер" InvNo; other
  // standard ones none; user nomenclatures and structures: one line per
  // field of ZorvGetUserNomStrFields, field "P" + its ID).
  void CreateFieldList();
  // Reads the group's row; two rows or more are reported (error box) and
  // leave the lines empty.
  void LoadSettings();
  void SaveSettings();
  void LoadByXML(const QString& xml);
  QString GenerateXML() const;
  // The numbering's name from N_AutoNom; empty and the ID set to 0 when none.
  static QString ApplyTextAutoNom(int& autoNomID);
  void ValueListEditor2EditButtonClick(int row);
  void ValueListEditor2KeyDown(int row, int key);

  int LineCount() const { return int(lines_.size()); }
  QString LineCaption(int row) const;
  QString LineValue(int row) const;
  const TFieldObj& LineObject(int row) const { return lines_.at(std::size_t(row)); }

  TQorValueListEditor* ValueListEditor2;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void addLine(const QString& caption, const QString& fieldName);
  void setLine(int row, int autoNom, const QString& name);
  std::vector<TFieldObj> lines_;
};
