// Faults planted in a served file, one per run (--fault NAME), to show that the checks catch them.
export const FAULTS = [];
