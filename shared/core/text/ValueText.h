#pragma once
// A text built from the words a description (or a stored command, or a
// template) writes and from values put into it: field values, parameters,
// variables, typed answers. The values are held apart from the written text,
// so that whatever reads the text for its own syntax (a template-function
// call, a string function, "#lsp", a path, a command line) reads only what
// was written, and a value is put back only where it stands, as it stands.
//
// The written text is kept with one stand-in character per value (from the
// Unicode private use area); a private-use character written in the text
// itself is held as a value of its own, so every stand-in is one of ours.
//
// A value is data (a record's field, a parameter the calling program handed
// over, a computed value) unless it is marked as chosen: typed or picked by
// the person running the print for this run (its additional parameters), or
// set by the program itself (its folder, the environment it passes on, the
// packet's own variables), as much the author's and the program's own as the
// written text. Only a path tells the two apart (PathWithValues,
// GlobalUFiles.h).

#include "corvex_global.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <utility>

class CORVEX_EXPORT TValueText {
public:
  TValueText() = default;
  // A text without values.
  explicit TValueText(const QString& written) { appendWritten(written); }

  // Written text; private-use characters in it are held as values.
  void appendWritten(QStringView text);
  // One value; a value that directly follows another of the same kind joins it.
  void appendValue(QStringView value, bool chosen = false);

  // The written text with one stand-in per value.
  const QString& written() const { return written_; }
  // Replaces the written text (a rewrite of it, keeping stand-ins).
  void setWritten(const QString& written) { written_ = written; }
  bool hasValues() const { return !values_.isEmpty(); }
  // The whole text with every value in its place.
  QString text() const { return filled(written_); }

  // Part of the written text with its values put back.
  QString filled(QStringView part) const;
  // True when part of the written text holds a value.
  static bool holdsValue(QStringView part);
  static bool isStandIn(QChar c);
  // True when the stand-in holds a chosen value (typed or picked by the
  // person running the print, or the program's own; see above); false for
  // data and for any other character.
  bool isChosen(QChar standIn) const;
  // The whole text cut at its blanks (written ones and those inside values),
  // each piece with whether a value went into it; empty pieces are skipped.
  QList<std::pair<QString, bool>> piecesAtBlanks() const;
  // A new stand-in for a text made from values (it is then read as a value).
  QString hold(const QString& value, bool chosen = false);
  // The written text rewritten by f piece by piece: each run of written text
  // and each value on its own (a transliteration, which keeps values apart).
  void transformEach(const std::function<QString(const QString&)>& f);

private:
  QString written_;
  QStringList values_;
  QList<bool> chosen_; // one per value
};
