/*
 * Holds the one table of settings-file keys and the small lookups built on it. Each row comes from
 * the DRIVER or TRAJECTORY macro, which supplies the group, the member's name as text, and a
 * getter and setter made for that member pointer, so the row names its member once. All() copies
 * the array, in its order, into a static vector on first use. Find and the key writers and readers
 * walk that vector. Field's methods turn a row into its full key, its upper bound under the
 * current limits, and the text a panel shows.
 */
#include "config/settingsfields.h"

#include "config/setuprules.h"

#include <iterator>
#include <type_traits>

namespace SettingsFields {

namespace {
// Reads and writes one member of the driver settings record or of the
// trajectory block, so that a table row names its member once.
template <auto member> QVariant GetDriver(const DriverSettingsRecord& d, const TrajectoryData&)
{
    // The member pointer is a template argument, so each row gets its own plain function of the
    // pointer type Field holds. The variant carries the member's own type: qint32, double, bool or
    // QString.
    return QVariant::fromValue(d.*member);
}

template <auto member> void SetDriver(DriverSettingsRecord& d, TrajectoryData&, const QVariant& v)
{
    using Value = std::remove_reference_t<decltype(d.*member)>;
    // value<Value>() converts the variant to the member's type. A variant that does not convert
    // yields a default-constructed Value, so the loader sets a field only from Valid or Defaulted
    // readings.
    d.*member = v.value<Value>();
}

template <auto member> QVariant GetTrajectory(const DriverSettingsRecord&, const TrajectoryData& t)
{
    return QVariant::fromValue(t.*member);
}

template <auto member>
void SetTrajectory(DriverSettingsRecord&, TrajectoryData& t, const QVariant& v)
{
    using Value = std::remove_reference_t<decltype(t.*member)>;
    t.*member = v.value<Value>();
}

// Expands to a row's first four initializers. The stringized member name becomes the key name, so
// "StepMode" is always the member it reads. A misspelt member fails to compile rather than writing
// a wrong key.
#define DRIVER(member)                                                                             \
    "DriverSettings", #member, &GetDriver<&DriverSettingsRecord::member>,                          \
        &SetDriver<&DriverSettingsRecord::member>
#define TRAJECTORY(member)                                                                         \
    "TrajectorySettings", #member, &GetTrajectory<&TrajectoryData::member>,                        \
        &SetTrajectory<&TrajectoryData::member>

// Named so that a row ends in "list, sent" rather than two bare trues.
constexpr bool list = true;
constexpr bool sent = true;
// Held as a double because a row's minimum and maximum are doubles; -positions gives -100000000.
constexpr double positions = ValueLimits::positionRange;

// The ranges are those of the setup panel's lists, boxes and sliders and of
// the position panel's boxes; the defaults are those of a file that lacks
// the key (a list's -1 is "not set": the field keeps its value).
const Field fields[] = {
    {DRIVER(StepMode), Kind::Integer, "", 0, 8, "-1", Shown::Plain, Bound::Fixed, list, sent},
    {DRIVER(FullScaleCurrent), Kind::Real, "A", 0, 0, "0", Shown::OneDecimal,
     Bound::FullScaleCurrent, false, sent},
    {DRIVER(IdleCurrent), Kind::Real, "A", 0, 0, "0", Shown::OneDecimal, Bound::IdleCurrent, false,
     sent},
    {DRIVER(TemperatureLimit), Kind::Integer, "degC", 0, 120, "0", Shown::Plain, Bound::Fixed,
     false, sent},
    {DRIVER(ReducedCurrent), Kind::Real, "A", 0, 0, "0", Shown::OneDecimal, Bound::ReducedCurrent,
     false, sent},
    {DRIVER(PredriverSpeed), Kind::Integer, "", 0, 3, "-1", Shown::Plain, Bound::Fixed, list, sent},
    {DRIVER(DecayMode), Kind::Integer, "", 0, 5, "-1", Shown::Plain, Bound::Fixed, list, sent},
    // The times do not travel; their codes do.
    {DRIVER(BlankingTime), Kind::Real, "us", SetupRules::blankingMinimumUs,
     SetupRules::blankingMaximumUs, "0", Shown::TwoDecimals, Bound::Fixed, false, false},
    {DRIVER(AdaptiveBlanking), Kind::Integer, "", 0, 1, "0", Shown::Plain, Bound::Fixed, list,
     sent},
    {DRIVER(MixedDecayTime), Kind::Real, "us", SetupRules::halfStepMinimumUs,
     SetupRules::halfStepMaximumUs, "0", Shown::OneDecimal, Bound::Fixed, false, false},
    {DRIVER(FixedOffTime), Kind::Real, "us", SetupRules::halfStepMinimumUs,
     SetupRules::halfStepMaximumUs, "0", Shown::OneDecimal, Bound::Fixed, false, false},
    {DRIVER(DriverName), Kind::Text, "", 0, ValueLimits::nameMaxBytes, "", Shown::Plain,
     Bound::Fixed, false, false},
    {DRIVER(PWMMode), Kind::Boolean, "", 0, 1, "false", Shown::Flag, Bound::Fixed, false, false},
    {DRIVER(I2CAddress), Kind::Integer, "", 1, 127, "0", Shown::Hex, Bound::Fixed, false, sent},
    // A file without the Modbus setting keeps ours.
    {DRIVER(ModbusConfig), Kind::Integer, "", 0, 5, nullptr, Shown::Plain, Bound::Fixed, list,
     sent},
    {DRIVER(BINxButtonsMode), Kind::Boolean, "", 0, 1, "false", Shown::Flag, Bound::Fixed, false,
     false},
    {DRIVER(AutoRunMode), Kind::Boolean, "", 0, 1, "false", Shown::Flag, Bound::Fixed, false,
     false},
    {TRAJECTORY(MaxSpeed), Kind::Integer, "steps/s", 0, ValueLimits::maxSpeedMaximum, "10000",
     Shown::Plain, Bound::Fixed, false, sent},
    {TRAJECTORY(MaxAccel), Kind::Integer, "steps/s^2", 0, ValueLimits::accelerationMaximum, "2000",
     Shown::Plain, Bound::Fixed, false, sent},
    {TRAJECTORY(MaxDecel), Kind::Integer, "steps/s^2", 0, ValueLimits::accelerationMaximum, "2000",
     Shown::Plain, Bound::Fixed, false, sent},
    {TRAJECTORY(EnableEndSwitch), Kind::Boolean, "", 0, 1, "true", Shown::Flag, Bound::Fixed, false,
     false},
    {TRAJECTORY(NCTypeSwitch), Kind::Boolean, "", 0, 1, "true", Shown::Flag, Bound::Fixed, false,
     false},
    {TRAJECTORY(PosLimitLower), Kind::Integer, "steps", -positions, positions, "0", Shown::Plain,
     Bound::Fixed, false, false},
    {TRAJECTORY(PosLimitUpper), Kind::Integer, "steps", -positions, positions, "100000",
     Shown::Plain, Bound::Fixed, false, false},
    {TRAJECTORY(SmallStep), Kind::Integer, "steps", 0, 500000, "1000", Shown::Plain, Bound::Fixed,
     false, false},
    {TRAJECTORY(LargeStep), Kind::Integer, "steps", 0, 1000000, "5000", Shown::Plain, Bound::Fixed,
     false, false},
    {TRAJECTORY(BIN1Steps), Kind::Integer, "steps", -positions, positions, "-1000", Shown::Plain,
     Bound::Fixed, false, sent},
    {TRAJECTORY(BIN2Steps), Kind::Integer, "steps", -positions, positions, "1000", Shown::Plain,
     Bound::Fixed, false, sent},
    {TRAJECTORY(AutoRunInvertDirection), Kind::Boolean, "", 0, 1, "false", Shown::Flag,
     Bound::Fixed, false, false},
    // Signed by the direction; its box holds the magnitude.
    {TRAJECTORY(RequestedSpeed), Kind::Integer, "steps/s", -positions, positions, "10000",
     Shown::Plain, Bound::Fixed, false, sent},
};

#undef DRIVER
#undef TRAJECTORY

} // namespace

// Group and name joined as QSettings keys an INI group's entry: "DriverSettings" and "StepMode"
// give "DriverSettings/StepMode".
QString Field::Key() const
{
    return QString::fromLatin1(group) + "/" + QString::fromLatin1(name);
}

// Only the upper bound can follow the limits; the minimum always comes from the table. The three
// current rows hold 0 as their table maximum, which is never used. For example, FullScaleCurrent
// gets 15 from ForWorkbench(true) and 6 otherwise.
double Field::Maximum(const SettingsLimits& limits) const
{
    switch (bound) {
    case Bound::FullScaleCurrent:
        return limits.FullScaleCurrentMax;
    case Bound::IdleCurrent:
        return limits.IdleCurrentMax;
    case Bound::ReducedCurrent:
        return limits.ReducedCurrentMax;
    case Bound::Fixed:
        break;
    }
    // Bound::Fixed rows fall out of the switch to their table value.
    return maximum;
}

// Formats by the row's Shown. For example, I2CAddress 92 as Hex gives "0x5c", and FullScaleCurrent
// 15 as OneDecimal gives "15.0". Plain falls through to the variant's own text.
QString Field::Show(const QVariant& value) const
{
    switch (shown) {
    case Shown::OneDecimal:
        return QString::number(value.toDouble(), 'f', 1);
    case Shown::TwoDecimals:
        return QString::number(value.toDouble(), 'f', 2);
    case Shown::Hex:
        return "0x" + QString::number(value.toInt(), 16);
    case Shown::Flag:
        return value.toBool() ? "true" : "false";
    case Shown::Plain:
        break;
    }
    // An empty name is shown as a pair of quotes, so a log line such as "...; \"\" kept." still
    // names the kept value.
    if (kind == Kind::Text && value.toString().isEmpty())
        return "\"\"";
    return value.toString();
}

// The static is built once, on first call. The returned reference and the pointers Find hands out
// stay valid for the whole run.
const QVector<Field>& All()
{
    static const QVector<Field> all(std::begin(fields), std::end(fields));
    return all;
}

const Field* Find(const QString& key)
{
    // Accepts the short name or the full key and scans linearly. The first row in table order
    // wins, and the short names in the table are all distinct.
    for (const Field& field : All()) {
        // The full key is rebuilt for each row on every call.
        if (key == QLatin1String(field.name) || key == field.Key())
            return &field;
    }
    return nullptr;
}

// Chooses by member name. Entry i is the text for value i: nine texts for StepMode's 0..8, four
// for PredriverSpeed's 0..3, and six for DecayMode's 0..5. AdaptiveBlanking and ModbusConfig are
// lists too but get an empty list.
QStringList ListTexts(const Field& field)
{
    const QString name = field.name;
    if (name == "StepMode")
        return {"Full-step", "Half step", "1/4 step",   "1/8 step",  "1/16 step",
                "1/32 step", "1/64 step", "1/128 step", "1/256 step"};
    if (name == "PredriverSpeed")
        return {"Fast", "Medium", "Slow", "Slowest"};
    if (name == "DecayMode")
        return {"0-Force slow decay at all times",
                "1-Slow decay for increasing current, mixed decay for decreasing current (indexer "
                "mode only)",
                "2-Force fast decay at all times",
                "3-Use mixed decay at all times",
                "4-Slow decay for increasing current, auto mixed decay for decreasing current "
                "(indexer mode only)",
                "5-Use auto mixed decay at all times"};
    return {};
}

} // namespace SettingsFields
