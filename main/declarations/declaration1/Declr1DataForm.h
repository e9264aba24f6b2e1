#pragma once
// TEmpData: the current-data form of Declaration 1 up to 2014 ("Текущи данни
// по Декларация 1- до 2014") on the current-data form of the frame
// (DeclrKindDataForm.h): the print box "Печат на протокол", the row check
// CheckDeclr1Row in the submenu "Контрол на данни", the send SendDeclr1,
// "Справки" of kind 1 and the record editor TEmpDataEdit ("Редакция", tabs
// "Лични дани", "Осигуровки", "Доходи", "Здравни", "Други лица", "Нови").
//
// The grid's ellipsis on "Населено място" opens ChooseTown (then, on Yes to
// "Желаете ли да се попълнат полетата "Пощенски код" и "Област"?", PKod and
// Oblast as well); on "Номер професия" ChooseProfession (the first character
// of the chosen code into ProfNo); on "Код НКИД" ChooseEconomActivity (then,
// on Yes, EcActNo of the activity's minimum-income group); each posts the
// row. The editor's three buttons on its first tab open the same choosers and
// fill its edits. The Delete key on "ЗПродължаване" clears ZProdqlzhavane.

#include "DeclrKindDataForm.h"

DeclrKindDataConfig Declr1DataConfig();
TDeclrKindData* MakeDeclr1Data(QWidget* parent = nullptr);
TDeclrKindData* ShowEmpData();

// The date of the choosers: 01.My.Gody, today when that is no date.
QDate Declr1ChooserDate(const DataSet& row);
