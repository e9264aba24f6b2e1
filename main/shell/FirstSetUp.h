#pragma once
// The first start of the program over an empty program folder: what an
// installation brings with it. The program folder's tables and secrets, the
// administrator (operator 1, every right) with the first password, one demo
// company with its tables, and the five working folders temp1..temp5 in the
// program folder when Harvane.ini names none.
//
// The first password comes from the environment variable
// HARVANE_FIRST_PASSWORD or, when it is not set, is asked once (twice typed)
// in the login dialog. Nothing is built in.

#include <QString>

#include <future>

// The folder of the program's tables: $HARVANE_PROGRAM_FOLDER when set,
// otherwise $XDG_DATA_HOME/Harvane (else ~/.local/share/Harvane).
QString DefaultProgramFolder();

// Whether the program database already has operators.
bool ProgramFolderIsSetUp();

// The hashes of the passwords handed over for a first set-up
// ($HARVANE_FIRST_PASSWORD, and $HARVANE_SERVICE_PASSWORD when it is a valid
// service password): a slow key derivation each, made on threads of their own
// from the moment this is made, so that they are ready when the set-up stores
// them while the start-up opens its databases. Started only for a program
// folder that has no program database yet (a first start); the variables are
// read, not taken.
class TSetUpHashes {
public:
  explicit TSetUpHashes(const QString& programFolder);
  // The password texts are overwritten: kept no longer than the set-up.
  ~TSetUpHashes();
  TSetUpHashes(const TSetUpHashes&) = delete;
  TSetUpHashes& operator=(const TSetUpHashes&) = delete;
  bool started() const { return first.valid(); }
  // The stored form of the administrator's (service) password Text: the one
  // started for it when the text is the one handed over, else made now on a
  // thread of its own.
  std::future<QString> administrator(const QString& text);
  std::future<QString> service(const QString& text);

private:
  QString firstText, serviceText;
  std::future<QString> first, second;
};

// Sets the program folder up (the program database must be open). False, with
// nothing of the administrator created, when no first password was given.
// Hashes started early are taken from Early when given.
bool SetUpProgramFolder(TSetUpHashes* early = nullptr);

// The name and subfolder of the demo company.
inline constexpr const char* kDemoCompanyName = "Демо фирма";
inline constexpr const char* kDemoCompanySubdir = "demo";
