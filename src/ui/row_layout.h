#pragma once
// Lays its shown children out in one centred row, again whenever one is shown or hidden, so a
// control that goes away leaves no hole.

#include "engine/component.h"

class RowLayout : public engine::Component {
public:
    float gap = 8;  // canvas pixels between neighbours

    void OnStart() override;
    void OnFrame() override;
    void Layout();

private:
    int laidOut = -1;  // how many were shown at the last layout
};
