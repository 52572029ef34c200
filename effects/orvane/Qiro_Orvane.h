#pragma once
// The Orvane look: the subject turns to polished chrome, three electric arcs
// crawl along its outline inside a pulsing glow. Everything beyond its seven
// parameters and its shader text is FXBase.

#include "fx/FXBase.h"

class Qiro_Orvane : public FXBase {
public:
    Qiro_Orvane();
    ~Qiro_Orvane() override;
};
