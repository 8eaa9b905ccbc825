#error "engine and game code must not include platform headers; go through the engine layer"
