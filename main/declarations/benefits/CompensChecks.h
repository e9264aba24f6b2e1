#pragma once
// The checks of a benefit row (Compens): nineteen rules in a fixed order,
// each failing one adds a finding to the list ("Ред No" and the row's
// record number, the field, its text and the message). A null KindDoc or
// SendType counts as 0 after the rule on KindDoc itself; the rules on the
// attached documents' count and codes and on code 18 do not run for send
// type 3.

#include "DeclrErrorList.h"

class DataSet;

void CheckCompensRow(const DataSet& row, DeclrErrorList& errors);
