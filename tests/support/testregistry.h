#pragma once

// Lets each test file of an executable register its QtTest class; the shared
// main (testmain.cpp with a QApplication, coretestmain.cpp with a
// QCoreApplication) runs every registered class and sums the failures.
//
//   class LoggerTest : public QObject { Q_OBJECT ... };
//   ZORVEK_REGISTER_TEST(LoggerTest)
//   #include "tst_logger.moc"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace TestRegistry {

using Factory = std::function<std::unique_ptr<QObject>()>;

std::vector<Factory>& Factories();

// Runs every registered class with QTest::qExec; 0 when all passed.
int RunAll(int argc, char* argv[]);

struct Registrar
{
    explicit Registrar(Factory factory) { Factories().push_back(std::move(factory)); }
};

} // namespace TestRegistry

#define ZORVEK_REGISTER_TEST(TestClass)                                                            \
    static TestRegistry::Registrar registrar_##TestClass(                                          \
        [] { return std::unique_ptr<QObject>(new TestClass); });
