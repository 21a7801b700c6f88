#include "testregistry.h"

#include <QApplication>
#include <QTest>

namespace TestRegistry {
std::vector<Factory>& Factories()
{
    static std::vector<Factory> factories;
    return factories;
}
} // namespace TestRegistry

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    int failures = 0;
    for (const auto& factory : TestRegistry::Factories()) {
        std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
