"""hazards textures."""
from textures import texture
