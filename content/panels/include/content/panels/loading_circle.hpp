#pragma once
// Spinning loading indicators: each turns its own object about the screen axis at its own rate.

#include "engine/engine.hpp"

namespace content::panels {

class Spinner : public engine::Component {
public:
    void update() override;

protected:
    virtual float degreesPerSecond() const = 0;
};

class LoadingCircle : public Spinner {
protected:
    float degreesPerSecond() const override { return -10; }
};

class LoadingCircleCosmonaute2 : public Spinner {
protected:
    float degreesPerSecond() const override { return -9; }
};

class loadingCircleSputnik : public Spinner {
protected:
    float degreesPerSecond() const override { return -30; }
};

} // namespace content::panels
