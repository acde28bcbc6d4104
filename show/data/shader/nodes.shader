; The octree segment's own shaders, loaded by its Scene effect: the
; terrain in its own vertex colours (no material, so the colours are the
; material), the array's glossy tiles, and the mirror's dark polished
; surface, which lays down no depth so that the reflection drawn over it
; after lies behind it.

Shader {
	Name	"nodes.terrain"
}

Shader {
	Name	"nodes.tile"
	Material {
		Enable	yes
		Ambient	0.1 0.15 0.35 1
		Diffuse	0.3 0.55 1 1
		Specular	0.8 0.8 0.8 1
		Shininess	40
	}
}

Shader {
	Name	"nodes.mirror"
	Material {
		Enable	yes
		Ambient	0.03 0.04 0.06 1
		Diffuse	0.1 0.12 0.16 1
		Specular	1 0.95 0.85 1
		Shininess	60
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
}
