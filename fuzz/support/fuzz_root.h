#pragma once
// Targets whose code reads or keeps state under the root get a fresh root of their own in the
// working directory, so a run writes nowhere else and never sees another run's state.
namespace vqr::fuzz {

// Empties <working directory>/root, makes it private and points VQR_ROOT at it; aborts when the
// root is not fit. Called once, before the first input.
void use_root_in_working_directory();

}  // namespace vqr::fuzz
