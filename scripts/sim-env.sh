# Sourced by run.sh and sim.sh: the sim root and the home folder that Kivora
# and kivora-sim share, so a demo never touches the person's own files.
#   KIVORA_SIM_ROOT  the simulated Mac (default ~/.kivora-sim)
#   KIVORA_HOME      the home Kivora runs with: profiles in .harbend, the
#                    desktop in Desktop (default $KIVORA_SIM_ROOT/home; set it
#                    to "$HOME" to use your own)
kivora_root="$(pwd)"
sim_root="${KIVORA_SIM_ROOT:-$HOME/.kivora-sim}"
mkdir -p "$sim_root"
sim_root="$(cd "$sim_root" && pwd)"
sim_home="${KIVORA_HOME:-$sim_root/home}"
mkdir -p "$sim_home/Desktop"
sim_home="$(cd "$sim_home" && pwd)"

# X clients find their cookie through $HOME unless told; keep the person's.
if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then
  export XAUTHORITY="$HOME/.Xauthority"
fi
export KIVORA_SIM_ROOT="$sim_root"
export KIVORA_HOME="$sim_home"
export HOME="$sim_home"
