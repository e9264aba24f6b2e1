#pragma once
// The dictionary translator's work, without its window: a text is turned
// into another language word by word through the dictionary "rech.rec"
// that the user builds while translating.
//
// The dictionary (Windows-1251, CR LF lines) lives in the dictionary folder,
// or in the program's folder when that is empty. A line "source@translation"
// translates the source words (lower case; a source may hold several words
// or begin with ".", ",", "!" or "?"); a line "@c" makes c a static symbol,
// a character that keeps its column (frames of text tables). The longest
// source that the text continues with wins. A token holding a digit is
// copied in capitals. With keep lengths, the text between two static
// symbols is fitted to the width it had (numbers to the right, words to the
// left), so a translated text table keeps its columns.
//
// Rewrites of the dictionary (a correction, removing symbols) write the new
// content whole into "pom.rec" or "hlp.rec" beside it and rename that over
// "rech.rec": a failure leaves the dictionary as it was.

#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

class VAZIRUV_EXPORT TTranslateEngine {
public:
  // The dictionary folder; empty: the program's folder.
  explicit TTranslateEngine(const QString& folder = QString());

  QString dictionaryPath() const;
  QString folder() const { return folder_; }
  bool keepLengths = true;

  // One token of a text: the characters up to the first space when they
  // hold a digit (a number, word false); else a word up to a space or one
  // of ". ! ? ,", or that sign alone at the start; width: the token's
  // length and the spaces after it.
  struct Token {
    QString text;
    int width = 0;
    bool word = true;
  };
  static Token NextToken(const QString& text);
  // Every run of spaces made one space.
  static QString CollapseSpaces(const QString& text);
  // A to Z, or a Cyrillic capital А to Я.
  static bool IsCapital(QChar c);

  // The pass over the source lines. False when a word is missing from the
  // dictionary: missingWord() names it and currentSegment() is the text it
  // stood in; the lines made before it stay. An empty source line gives
  // no line. A dictionary that does not exist is created empty and the
  // pass translates nothing (true, no lines). Raises EQorException when the
  // dictionary cannot be read or made.
  bool Translate(const QStringList& source, QStringList& translation);
  QString missingWord() const { return missing_; }
  QString currentSegment() const { return segment_; }

  // The translation of one stretch of text between static symbols (the
  // dictionary must have been loaded by Translate). False: a word is missing.
  bool TranslateSegment(const QString& segment, int width, QString& result);

  // "Следваща дума от израза": phrase extended by the token that follows
  // its first occurrence in text (lower case), directly after ".", "?" or
  // "!", else after a space; unchanged when phrase does not occur.
  static QString ExtendPhrase(const QString& phrase, const QString& text);

  // Appends "source@translation" in lower case (a new word).
  void AddWord(const QString& source, const QString& translation);
  // Replaces every entry of source by "source@translation" (lower case).
  void Correct(const QString& source, const QString& translation);

  // The static symbols of the dictionary, in file order.
  QList<QChar> Symbols() const;
  // Appends "@c" for each character of chars that is no space and not yet a
  // symbol.
  void AddSymbols(const QString& chars);
  // Removes the symbol lines of each character of chars that is a symbol;
  // nothing changes for characters that are none.
  void RemoveSymbols(const QString& chars);

private:
  struct Entry {
    QString source;
    QString translation;
  };
  QStringList readLines() const;
  void appendLine(const QString& line);
  // Writes lines as the whole dictionary (WriteFileReplacing).
  void replaceDictionary(const QStringList& lines);
  void writeDictionary(const QByteArray& bytes);

  QString folder_;
  QList<Entry> entries_;
  QList<QChar> symbols_;
  bool sentenceStart_ = false;
  QString segment_;
  QString missing_;
};
