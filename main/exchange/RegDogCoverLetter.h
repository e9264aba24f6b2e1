#pragma once
// The cover letter of a batch of employment-contract notifications
// ("Придружително писмо", A4 portrait, margins 10 mm), drawn through the page
// layer (QorPage.h) and shown in the print view (TReportPreview): the
// employer block from the Employer table, the counts of regular, correcting
// and deleting notifications of the batch and the fixed 0 of appendix 5, the
// authorised person, the date and the note.

#include "QorPage.h"

#include <QDate>
#include <QString>

struct RegDogLetterData {
  QString upravitel;
  QString bulstat;
  QString nmes;
  QString pkod;
  QString address; // Ulica, a blank, UlNomer
  QString tel;
  QString email;
  QString tpnaDravo;
  QString predstName;
  QString empName;
  QString empEgn;
  int regular = 0;     // CodCorrection 0
  int corrections = 0; // 1
  int deletions = 0;   // 2
  QDate date;
};

// The letter's data of a batch: the Employer table and the counts by
// correction code; the date is today.
RegDogLetterData LoadRegDogLetterData(int exportNo);

// The letter's one page.
QorPageDocument MakeRegDogCoverLetter(const RegDogLetterData& data);

// Prepares the letter of the batch and shows it in the print view, modally
// ("Печат на придружително писмо", then the report's title "Придружително писмо").
void PrintRegDogCoverLetter(int exportNo);
