#pragma once

// Keeps the window's own writes into its widgets from coming back as if the
// operator had made them. A handler that must stay quiet while its panel sets
// widgets asks IsRaised() first and returns at once. Nothing is disconnected
// for this: Qt calls the handlers of a signal in the order they were
// connected, and a disconnect and reconnect would move a handler to the end,
// so the order would depend on what the operator did before.
//
// Raising nests: a write made inside another one (a refresh that runs again
// from a box it clamped) does not let the outer write's echoes through when
// it ends.
class EchoGuard
{
public:
    bool IsRaised() const { return depth > 0; }
    void Raise() { ++depth; }
    // Lowering a guard that is not raised leaves it lowered.
    void Lower()
    {
        if (depth > 0)
            --depth;
    }

    // Raised for as long as the scope lives.
    class Scope
    {
    public:
        explicit Scope(EchoGuard& guard) : guard(guard) { guard.Raise(); }
        ~Scope() { guard.Lower(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        EchoGuard& guard;
    };

private:
    int depth = 0;
};

// The window's guards, one for each handler (or group of handlers fed by one
// switch) that a panel keeps quiet while it writes.
struct PanelEchoGuards
{
    // ControlValueChanged: ConnectToValueChanged(false) raises it.
    EchoGuard valueChange;
    // The position fan-in: ConnectToPositionValueChanged(false) raises it.
    EchoGuard positionFanIn;
    // The by-name refreshes of the limit and requested-speed boxes, quiet
    // while a whole trajectory block is loaded into the controls.
    EchoGuard positionBlockLoad;
    // PWMValueChanged: ConnectToPWMValueChanged(false) raises it.
    EchoGuard pwmFanIn;
    // Each slider and box pair: the handler of one side is quiet while the
    // other side's handler sets it.
    EchoGuard blankingPair;
    EchoGuard fixedOffPair;
    EchoGuard mixedDecayPair;
    EchoGuard pwmAPair;
    EchoGuard pwmBPair;
    EchoGuard pwmFrequencyPair;
    // The DC-motor group's mode switch, quiet while driver values are shown.
    EchoGuard pwmModeSwitch;
    // Applying a configuration entry, quiet while an entry is stored.
    EchoGuard configurationSelection;
};
