# Placeholder until the sealing key configuration lands.
