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

// The folder of the program's tables: $HARVANE_PROGRAM_FOLDER when set,
// otherwise $XDG_DATA_HOME/Harvane (else ~/.local/share/Harvane).
QString DefaultProgramFolder();

// Whether the program database already has operators.
bool ProgramFolderIsSetUp();

// Sets the program folder up (the program database must be open). False, with
// nothing of the administrator created, when no first password was given.
bool SetUpProgramFolder();

// The name and subfolder of the demo company.
inline constexpr const char* kDemoCompanyName = "Демо фирма";
inline constexpr const char* kDemoCompanySubdir = "demo";
