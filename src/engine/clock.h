#pragma once

namespace engine {

// Real time advances by each frame's delta; game time by delta x scale.
class Clock {
public:
    double RealTime() const { return realTime; }
    double GameTime() const { return gameTime; }
    double DeltaTime() const { return deltaTime; }
    float TimeScale() const { return timeScale; }
    void SetTimeScale(float scale) { timeScale = scale < 0 ? 0 : scale; }

    void Advance(double dt) {
        deltaTime = dt;
        realTime += dt;
        gameTime += dt * static_cast<double>(timeScale);
    }

private:
    double realTime = 0;
    double gameTime = 0;
    double deltaTime = 0;
    float timeScale = 1;
};

}  // namespace engine
