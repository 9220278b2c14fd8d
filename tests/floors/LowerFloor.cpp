// A lower floor that calls a function only the floor above defines, declared
// by hand so that no include shows it: the floor check must find it.
int upperFloorValue();

int lowerFloorValue() { return upperFloorValue() + 1; }
