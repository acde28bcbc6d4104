; The particle segment's own sprites and shaders, loaded by its Scene effect.

; A soft flame: white-yellow core, orange to red rim.
Image {
	Type	2D
	Format	RGBA
	Name	"particle_fire.png"
	Alias	"particle.fire"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

; A hard white spark with a faint blue halo.
Image {
	Type	2D
	Format	RGBA
	Name	"particle_spark.png"
	Alias	"particle.spark"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

; A soft grey puff, thin at its rim.
Image {
	Type	2D
	Format	RGBA
	Name	"particle_smoke.png"
	Alias	"particle.smoke"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

; Flames added onto the frame, no depth written, so none hides another.
Shader {
	Name	"particles.fire"
	Lighting	no
	Blend {
		Enable	yes
		Src	SRC_ALPHA
		Dst	ONE
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
	Texture {
		Image	"particle.fire"
	}
}

; Spark points, added like the flames.
Shader {
	Name	"particles.spark"
	Lighting	no
	Blend {
		Enable	yes
		Src	SRC_ALPHA
		Dst	ONE
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
}

; Smoke laid over the frame, no depth written.
Shader {
	Name	"particles.smoke"
	Lighting	no
	Blend {
		Enable	yes
		Src	SRC_ALPHA
		Dst	ONE_MINUS_SRC_ALPHA
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
	Texture {
		Image	"particle.smoke"
	}
}

; Embers stretched along their flight, spark sprites added onto the frame.
Shader {
	Name	"particles.ember"
	Lighting	no
	Blend {
		Enable	yes
		Src	SRC_ALPHA
		Dst	ONE
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
	Texture {
		Image	"particle.spark"
	}
}

; Rain streaks, added onto the frame.
Shader {
	Name	"particles.rain"
	Lighting	no
	Blend {
		Enable	yes
		Src	SRC_ALPHA
		Dst	ONE
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
}

; The crates of the burst: lit, a warm shiny material.
Shader {
	Name	"particles.crate"
	Material {
		Enable	yes
		Ambient	0.15 0.1 0.05 1
		Diffuse	0.9 0.6 0.3 1
		Specular	0.6 0.6 0.6 1
		Shininess	30
	}
}
