// Headers precompiled once for every test program. Unlike the libraries'
// lean header, it holds what most test files parse anyway: Qt Test (which
// brings Qt Network and most of Qt Widgets' event classes), the widgets and
// file classes the cases drive, the data-set model's headers and the tests'
// own support headers. Parsed in each test unit they took some two fifths
// of the tests' compile time.
#pragma once
#ifdef __cplusplus
#include "harvane_pch.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "DataSet.h"
#include "DataSetTableModel.h"
#include "DataSource.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "SqlDataSet.h"
#include "TestSupport.h"
#endif
