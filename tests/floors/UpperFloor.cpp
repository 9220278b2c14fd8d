// The floor above, which may use the lower one.
int lowerFloorValue();

int upperFloorValue() { return 41; }

int upperFloorSum() { return upperFloorValue() + lowerFloorValue(); }
