#pragma once

#include "motormodel.h"

#include <cstdint>
#include <optional>

// What the virtual module keeps for its motor (sim/modulemotion.cpp): the
// trajectory block of the last command 177, the PWM values of the last
// command 176 and the state of the stand-alone modes.
struct ModuleMotion
{
    // Command 177 as the module took it.
    struct Trajectory
    {
        bool binxButtonsMode = false;
        bool autoRunMode = false;
        std::int32_t target = 0;
        std::uint32_t maxSpeed = 0;
        std::uint32_t maxAccel = 0;
        std::uint32_t maxDecel = 0;
        bool endSwitchEnabled = false;
        bool ncTypeSwitch = false;
        bool invertDirection = false;
        std::int32_t bin1Steps = 0;
        std::int32_t bin2Steps = 0;
        std::int32_t requestedSpeed = 0; // signed as sent
    };

    // Command 176 as the module took it.
    struct Pwm
    {
        std::uint32_t period = 0; // PWM clock ticks - 1
        std::uint8_t aForward = 0;
        std::uint8_t aReverse = 0;
        std::uint8_t bForward = 0;
        std::uint8_t bReverse = 0;
    };

    MotorModel motor;
    Trajectory trajectory;
    Pwm pwm;
    bool dcMotorMode = false; // the mode byte of command 128 was 3
    bool endSwitchHeld = false;
    // Module time the motor model has been advanced to.
    std::optional<std::int64_t> clockUs;
    // When a standing, enabled driver drops to its idle current.
    std::optional<std::int64_t> idleAtUs;
    // Input levels of BIN1 and BIN2 at the last tick, for their press edges.
    bool bin1Was = false;
    bool bin2Was = false;
    // Current codes reported while the motor is powered and while idle.
    std::uint8_t runCurrentCode = 100;
    std::uint8_t idleCurrentCode = 30;
};
