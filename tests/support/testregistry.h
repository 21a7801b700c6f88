#pragma once

// Lets each test file of an executable register its QtTest class; the shared
// main (testmain.cpp) runs every registered class and sums the failures.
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

struct Registrar
{
    explicit Registrar(Factory factory) { Factories().push_back(std::move(factory)); }
};

} // namespace TestRegistry

#define ZORVEK_REGISTER_TEST(TestClass)                                                            \
    static TestRegistry::Registrar registrar_##TestClass(                                          \
        [] { return std::unique_ptr<QObject>(new TestClass); });
