#error \
    "engine code must not include sqlite3.h: the settings store in src/engine/store holds the file; go through engine/settings.h"
