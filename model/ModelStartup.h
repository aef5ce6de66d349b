// The model's start-up: registers the classes of every object kind and the
// routines the model objects reach through registration (name templates).
// The program and every command-line run call it (InitializeDbms does) before
// models are read; calling it again does no harm.
#pragma once

void InitializeModel();
